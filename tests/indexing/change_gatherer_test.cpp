// The watch's core against a stream of changes told by the test: what is gathered into one
// update, how long it waits for what, its own files left out, lost changes looked at again.
#include "indexing/change_gatherer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace brenfold {
namespace {

using platform::TreeChange;
using Kind = TreeChange::Kind;
using Clock = ChangeGatherer::Clock;

// A stream that answers each wait with the next step of its script: the changes it tells,
// after the time it lets pass (the whole timeout where it tells nothing). It records the
// timeouts it was given.
class ScriptedStream final : public platform::ChangeStream {
 public:
  struct Step {
    std::vector<TreeChange> changes;
    int after_ms = 0;  // how long the wait took, where something was told
    bool broken = false;
  };

  bool Wait(int timeout_ms, std::vector<TreeChange>* changes) override {
    timeouts.push_back(timeout_ms);
    if (steps.empty()) {
      // The script is over: nothing more comes, ever.
      EXPECT_GE(timeout_ms, 0) << "an unbounded wait with nothing left to tell";
      now += std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
      return timeout_ms >= 0;
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    if (step.broken) return false;
    now += std::chrono::milliseconds(step.changes.empty() ? timeout_ms : step.after_ms);
    for (TreeChange& change : step.changes) changes->push_back(std::move(change));
    return true;
  }
  bool Complete() const override { return complete; }
  std::string Description() const override { return "scripted"; }

  std::deque<Step> steps;
  std::vector<int> timeouts;
  bool complete = true;
  Clock::time_point now{};
};

// The name the platform writes `target` under until it is whole.
std::string WhileWritten(const std::string& target) {
#ifdef _WIN32
  (void)target;
  return "~mst0a1b2c";
#else
  return "." + target + ".a1B2c3";
#endif
}

TreeChange Entry(std::string folder, std::string name) {
  return {Kind::kEntry, std::move(folder), std::move(name), {}};
}

TreeChange Rescan(std::string folder, std::string note) {
  return {Kind::kRescan, std::move(folder), {}, std::move(note)};
}

OwnFiles PageIn(std::string folder) {
  OwnFiles own;
  own.folder = std::move(folder);
  own.names = {"mstext.htm", "mstext.record"};
  own.subfolders = {"mstext.files"};
  return own;
}

struct Gathering {
  ScriptedStream stream;
  WatchTiming timing;  // 150 ms to settle, 600 ms at most, a look each 10 s
  GatheredChanges Next(OwnFiles own = PageIn("out")) {
    ChangeGatherer gatherer(stream, std::move(own), timing, [this] { return stream.now; });
    return gatherer.Next();
  }
};

TEST(ChangeGathererTest, WaitsWithoutTimerThenGathersUntilQuiet) {
  Gathering g;
  g.stream.steps = {{{Entry("", "a.txt")}, 5000},
                    {{Entry("sub", "b.txt"), Entry("sub", "c.txt")}, 100},
                    {{Entry("sub", "b.txt")}, 100}};
  const GatheredChanges changes = g.Next();
  EXPECT_EQ(changes.changes, 4u);
  EXPECT_EQ(changes.folders, (std::set<std::string>{"", "sub"}));
  EXPECT_FALSE(changes.whole_tree);
  EXPECT_FALSE(changes.by_clock);
  EXPECT_TRUE(changes.notes.empty());
  // Idle: no bound on the first wait; then the settling time, counted from the last change,
  // and a last wait that ends with nothing told.
  EXPECT_EQ(g.stream.timeouts, (std::vector<int>{-1, 150, 150, 150}));
}

TEST(ChangeGathererTest, ChangesThatKeepComingAreWrittenAfterTheLongestGathering) {
  Gathering g;
  g.stream.steps.push_back({{Entry("", "first.txt")}, 0});
  for (int i = 0; i < 20; ++i) g.stream.steps.push_back({{Entry("", "log.txt")}, 100});
  const GatheredChanges changes = g.Next();
  // 600 ms after the first: six changes of 100 ms each, then what is left of the 600.
  EXPECT_EQ(changes.changes, 7u);
  EXPECT_EQ(g.stream.steps.size(), 14u);  // the rest goes to the next update
  for (std::size_t i = 1; i < g.stream.timeouts.size(); ++i) {
    EXPECT_LE(g.stream.timeouts[i], 150) << "wait " << i;
  }
}

TEST(ChangeGathererTest, ItsOwnWritesNeverWakeIt) {
  Gathering g;
  // The page and its record written under their hidden names and renamed, then a change.
  g.stream.steps = {
      {{Entry("out", WhileWritten("mstext.htm")), Entry("out", "mstext.htm")}, 10},
      {{Entry("out", WhileWritten("mstext.record")), Entry("out", "mstext.record")}, 10},
      {{Entry("out/mstext.files", "shard.0001")}, 10},
      {{Entry("out", "mine.txt")}, 10}};
  const GatheredChanges changes = g.Next();
  EXPECT_EQ(changes.changes, 1u);
  EXPECT_EQ(changes.folders, std::set<std::string>{"out"});
  // Each own write was waited past with no bound, as if nothing had come.
  EXPECT_EQ(g.stream.timeouts, (std::vector<int>{-1, -1, -1, -1, 150}));
}

TEST(ChangeGathererTest, OwnFilesAreTheWatchsOnly) {
  OwnFiles own = PageIn("out");
  own.elsewhere = {{"lists", "entries.ndjson"}};
  struct Case {
    std::string folder;
    std::string name;
    bool own;
  };
  const Case cases[] = {
      {"out", "mstext.htm", true},
      {"out", WhileWritten("mstext.htm"), true},  // the page before it has its name
      {"out", "mstext.record", true},
      {"out", WhileWritten("mstext.record"), true},
      {"sub", WhileWritten("mstext.htm"), false},
      {"sub", WhileWritten("a.txt"), false},
      {"out", "mstext.files", true},
      {"out/mstext.files", "index.0003", true},
      {"out/mstext.files/deep", "x", true},
      {"lists", "entries.ndjson", true},
      {"lists", "entries.ndjson.0002", true},  // a bulk list's part
      {"lists", WhileWritten("entries.ndjson"), true},
      {"lists", WhileWritten("entries.ndjson.0002"), true},
      {"", "mstext.htm", false},  // another folder's page is a file like any
      {"out/sub", "mstext.htm", false},
      {"out", "mstext.html", false},
      {"out", "mstext.htm~", false},
      {"out", ".mstext.htm", false},
      {"out", ".mstext.htm.toolong", false},
      {"out", "~mst", false},
      {"out", "mstext.files2", false},
      {"out/mstext.filesx", "a", false},
      {"lists", "other.ndjson", false},
      {"out", "entries.ndjson", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOwnFile(own, c.folder, c.name), c.own) << c.folder << " " << c.name;
  }
  // The page in the tree's top folder.
  EXPECT_TRUE(IsOwnFile(PageIn(""), "", "mstext.htm"));
  EXPECT_TRUE(IsOwnFile(PageIn(""), "mstext.files", "a"));
  EXPECT_FALSE(IsOwnFile(PageIn(""), "sub", "mstext.htm"));
}

TEST(ChangeGathererTest, LostChangesAreLookedAtAgainAndSaid) {
  Gathering g;
  g.stream.steps = {{{Entry("a", "x.txt")}, 10},
                    {{Rescan("", "the queue overflowed")}, 10},
                    {{Rescan("b/new", "")}, 10}};
  const GatheredChanges changes = g.Next();
  EXPECT_TRUE(changes.whole_tree);
  EXPECT_EQ(changes.folders, (std::set<std::string>{"", "a", "b/new"}));
  EXPECT_EQ(changes.notes, std::vector<std::string>{"the queue overflowed"});
  EXPECT_EQ(changes.changes, 1u);
}

TEST(ChangeGathererTest, AFolderNotWatchedIsOneToLookAt) {
  Gathering g;
  g.stream.steps = {{{Rescan("locked", "1 folder could not be watched (locked: denied)")}, 0}};
  const GatheredChanges changes = g.Next();
  EXPECT_FALSE(changes.whole_tree);
  EXPECT_EQ(changes.folders, std::set<std::string>{"locked"});
  EXPECT_EQ(changes.notes.size(), 1u);
}

TEST(ChangeGathererTest, AStreamThatMissesChangesIsLookedAtByTheClock) {
  Gathering g;
  g.stream.complete = false;
  const GatheredChanges changes = g.Next();
  EXPECT_TRUE(changes.by_clock);
  EXPECT_TRUE(changes.whole_tree);
  EXPECT_EQ(g.stream.timeouts, std::vector<int>{10000});

  // What it does tell is gathered as ever, and written without waiting for the clock.
  Gathering told;
  told.stream.complete = false;
  told.stream.steps = {{{Entry("", "a.txt")}, 3000}};
  const GatheredChanges some = told.Next();
  EXPECT_FALSE(some.by_clock);
  EXPECT_EQ(some.changes, 1u);
  EXPECT_EQ(told.stream.timeouts, (std::vector<int>{10000, 150}));
}

TEST(ChangeGathererTest, ABrokenStreamSaysSoAndKeepsWhatCame) {
  Gathering idle;
  idle.stream.steps = {{{}, 0, true}};
  EXPECT_TRUE(idle.Next().broken);

  Gathering busy;
  busy.stream.steps = {{{Entry("", "a.txt")}, 0}, {{}, 0, true}};
  const GatheredChanges changes = busy.Next();
  EXPECT_TRUE(changes.broken);
  EXPECT_EQ(changes.changes, 1u);
}

}  // namespace
}  // namespace brenfold
