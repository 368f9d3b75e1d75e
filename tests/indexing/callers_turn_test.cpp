// While the scan's or the page's threads work, the caller's thread still gets its turn:
// progress comes however the threads' results arrive, and a run ended from a progress
// call ends without waiting for a listing under way to finish.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "indexing/find_text_files.h"
#include "indexing/make_index_file.h"
#include "support/core.h"
#include "support/fake_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/found_list_of.h"
#include "support/held_path.h"

namespace brenfold {
namespace {

using testing::Core;
using testing::FakeFileSystem;
using testing::ForwardingFileSystem;
using testing::FoundListOf;
using testing::HeldPath;

// A fake tree beneath, with one folder whose listing waits until released, and others
// that each take a while unless the caller has been heard from.
class HeldFileSystem final : public ForwardingFileSystem {
 public:
  HeldFileSystem(FakeFileSystem& fake, std::string held)
      : ForwardingFileSystem(fake), held_(std::move(held)) {}

  std::optional<platform::FolderId> ListFolder(const std::string& path,
                                               const platform::ClaimFolder& claim,
                                               const platform::TakeEntry& take,
                                               platform::IoError* error,
                                               const std::atomic<bool>* stop) override {
    std::unique_lock lock(held_.mutex);
    if (!held_.WaitIfHeld(lock, path) && held_.reached(lock)) {
      // Slow enough that other folders are done more often than the caller's turn comes,
      // until the caller has been heard from.
      held_.changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return heard_; });
    }
    lock.unlock();
    const std::optional<platform::FolderId> id =
        ForwardingFileSystem::ListFolder(path, claim, take, error, stop);
    lock.lock();
    if (id && held_.reached(lock) && !held_.released(lock)) ++listed_while_held;
    return id;
  }

  // Called by the caller's progress: the held listing goes on.
  bool HeardWhileHeld() {
    const std::unique_lock lock(held_.mutex);
    if (!held_.reached(lock) || held_.released(lock)) return false;
    heard_ = true;
    listed_when_heard = listed_while_held;
    held_.Release(lock);
    return true;
  }

  int listed_while_held = 0;
  int listed_when_heard = -1;

 private:
  HeldPath held_;
  bool heard_ = false;
};

class HearingProgress final : public IndexProgress {
 public:
  explicit HearingProgress(HeldFileSystem& fs) : fs_(fs) {}
  void FolderScanned(std::size_t, std::size_t) override { heard = heard || fs_.HeardWhileHeld(); }
  void EntryWritten(std::size_t, std::size_t) override {}
  bool heard = false;

 private:
  HeldFileSystem& fs_;
};

TEST(CallersTurn, ProgressComesWhileAFolderIsHeldAndOthersKeepArriving) {
  constexpr int kOthers = 400;
  FakeFileSystem fake;
  fake.AddFile("/t/held/a.txt");
  for (int i = 0; i < kOthers; ++i) fake.AddFile("/t/d" + std::to_string(i) + "/f.txt");
  HeldFileSystem fs(fake, "/t/held/");
  Core core(kBrenfold, fs);
  core.threads(8);
  HearingProgress progress(fs);
  FoundList found;
  FindTextFiles(core, "/t", "", found, &progress);
  EXPECT_EQ(found.size(), kOthers + 1u);
  // The caller was heard from while the folder was held, before the others were all done:
  // a folder done every few milliseconds did not put its turn off.
  EXPECT_TRUE(progress.heard);
  EXPECT_GE(fs.listed_when_heard, 0);
  EXPECT_LT(fs.listed_when_heard, kOthers);
}

// A folder of many entries, read an entry at a time, that waits half way until the caller
// has been told of some of them (or a long while has passed).
class BigFolderFileSystem final : public ForwardingFileSystem {
 public:
  static constexpr int kEntries = 4096;

  explicit BigFolderFileSystem(FakeFileSystem& fake, int entries = kEntries)
      : ForwardingFileSystem(fake), entries_(entries) {}
  std::optional<platform::FolderId> ListFolder(const std::string& path,
                                               const platform::ClaimFolder& claim,
                                               const platform::TakeEntry& take,
                                               platform::IoError* error,
                                               const std::atomic<bool>* stop) override {
    if (path != "/t/big/") return ForwardingFileSystem::ListFolder(path, claim, take, error, stop);
    const platform::FolderId id{9, 9};
    if (!claim(platform::ListedFolder{id})) return id;
    SetUnderWay(true);
    for (int i = 0; i < entries_; ++i) {
      if (i == entries_ / 2) {
        std::unique_lock lock(mutex_);
        told_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return told_; });
      }
      take(platform::DirEntry("f" + std::to_string(i) + ".txt", false));
    }
    SetUnderWay(false);
    listed_ = true;
    return id;
  }
  // Whether its listing is over.
  bool listed() const { return listed_.load(); }

  // From the caller's progress.
  void Heard(std::size_t entries_found) {
    const std::lock_guard lock(mutex_);
    // The other folder's one entry, and a quarter of the big one's at least.
    if (under_way_ && entries_found > static_cast<std::size_t>(entries_ / 4)) {
      told_ = true;
      told_changed_.notify_all();
    }
  }
  bool told() {
    const std::lock_guard lock(mutex_);
    return told_;
  }

 private:
  void SetUnderWay(bool under_way) {
    const std::lock_guard lock(mutex_);
    under_way_ = under_way;
  }

  const int entries_;
  std::atomic<bool> listed_{false};
  std::mutex mutex_;
  std::condition_variable told_changed_;
  bool under_way_ = false;
  bool told_ = false;
};

class TellingProgress final : public IndexProgress {
 public:
  explicit TellingProgress(BigFolderFileSystem& fs) : fs_(fs) {}
  void FolderScanned(std::size_t, std::size_t entries_found) override { fs_.Heard(entries_found); }
  void EntryWritten(std::size_t, std::size_t) override {}

 private:
  BigFolderFileSystem& fs_;
};

// The entries found in a folder of many are told while it is listed, not once it is done:
// by the listing itself on one thread, at the walk's turns on several.
TEST(CallersTurn, AFolderOfManyEntriesIsToldAsItIsListed) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    FakeFileSystem fake;
    fake.AddFile("/t/small/a.txt");
    fake.AddFolder("/t/big");
    BigFolderFileSystem fs(fake);
    Core core(kBrenfold, fs);
    core.threads(threads);
    TellingProgress progress(fs);
    FoundList found;
    FindTextFiles(core, "/t", "", found, &progress);
    EXPECT_EQ(found.size(), BigFolderFileSystem::kEntries + 1u);
    EXPECT_TRUE(fs.told());
  }
}

// Once a folder of many entries is listed, the walk takes them into the found list with the
// caller's turn in between, as its waits give it.
TEST(CallersTurn, TheWalkOverAFolderOfManyEntriesReportsAsItGoes) {
  constexpr int kEntries = 200'000;
  FakeFileSystem fake;
  fake.AddFolder("/t/big");
  BigFolderFileSystem fs(fake, kEntries);
  class Counting final : public IndexProgress {
   public:
    explicit Counting(BigFolderFileSystem& fs) : fs_(fs) {}
    void FolderScanned(std::size_t, std::size_t entries_found) override {
      fs_.Heard(entries_found);  // the listing goes on past half way
      if (fs_.listed()) ++after_listing;
    }
    void EntryWritten(std::size_t, std::size_t) override {}
    int after_listing = 0;

   private:
    BigFolderFileSystem& fs_;
  } progress(fs);
  // The legacy scan, which sorts nothing: the walk follows the listing at once.
  Core core(kBrenfoldLegacy, fs);
  core.threads(4);
  FoundList found;
  FindTextFiles(core, "/t", "", found, &progress);
  EXPECT_EQ(found.size(), static_cast<std::size_t>(kEntries));
  // The big folder and the top one done, and at least three turns while the 200,000 went in.
  EXPECT_GE(progress.after_listing, 5);
}

struct Closed {};

// A folder without end, read an entry at a time as the native listings read theirs: it
// stops when the scan does.
class EndlessFileSystem final : public ForwardingFileSystem {
 public:
  explicit EndlessFileSystem(FakeFileSystem& fake) : ForwardingFileSystem(fake) {}
  std::optional<platform::FolderId> ListFolder(const std::string& path,
                                               const platform::ClaimFolder& claim,
                                               const platform::TakeEntry& take,
                                               platform::IoError* error,
                                               const std::atomic<bool>* stop) override {
    if (path != "/t/huge/") return ForwardingFileSystem::ListFolder(path, claim, take, error, stop);
    const platform::FolderId id{9, 9};
    if (!claim(platform::ListedFolder{id})) return id;
    for (long i = 0; i < kMostEntries; ++i) {
      if (stop != nullptr && stop->load()) {
        stopped_under_way = true;
        break;
      }
      take(platform::DirEntry("f" + std::to_string(i) + ".txt", false));
      listing_started = true;
    }
    return id;
  }

  static constexpr long kMostEntries = 20'000'000;
  std::atomic<bool> listing_started{false};
  std::atomic<bool> stopped_under_way{false};
};

class ClosingProgress final : public IndexProgress {
 public:
  explicit ClosingProgress(EndlessFileSystem& fs) : fs_(fs) {}
  void FolderScanned(std::size_t, std::size_t) override {
    if (fs_.listing_started.load()) throw Closed{};
  }
  void EntryWritten(std::size_t, std::size_t) override {}

 private:
  EndlessFileSystem& fs_;
};

TEST(CallersTurn, AClosedRunEndsWhileAListingIsUnderWay) {
  FakeFileSystem fake;
  fake.AddFolder("/t/huge");
  fake.AddFile("/t/other/a.txt");
  EndlessFileSystem fs(fake);
  Core core(kBrenfold, fs);
  core.threads(4);
  ClosingProgress progress(fs);
  FoundList found;
  EXPECT_THROW(FindTextFiles(core, "/t", "", found, &progress), Closed);
  // The listing was told to stop while under way and gave way between two entries; the
  // run did not wait for its end.
  EXPECT_TRUE(fs.stopped_under_way.load());
}

// The page's wait too: entries looked up while one lookup is held, and a run closed then
// looks up no more than the entries the threads were at.
class HeldProbeFileSystem final : public ForwardingFileSystem {
 public:
  HeldProbeFileSystem(FakeFileSystem& fake, std::string held)
      : ForwardingFileSystem(fake), held_(std::move(held)) {
    before_lookup = [this](const std::string& path) {
      std::unique_lock lock(held_.mutex);
      if (!held_.WaitIfHeld(lock, path) && closed_) {
        ++looked_up_after_close;
        // Each lookup takes a while now, so that the run, once stopped, would have to wait
        // long for threads that finish their chunks.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
  }

  // From the page's progress: true once the lookup is held; the run is closed then.
  bool CloseWhileHeld() {
    const std::unique_lock lock(held_.mutex);
    if (!held_.reached(lock)) return false;
    closed_ = true;
    held_.Release(lock);
    return true;
  }

  int looked_up_after_close = 0;

 private:
  HeldPath held_;
  bool closed_ = false;
};

TEST(CallersTurn, ThePageAnswersWhileALookupIsHeldAndAClosedRunLooksUpNoMore) {
  constexpr unsigned kThreads = 4;
  FakeFileSystem fake;
  fake.AddFolder("/out");
  std::vector<std::string> found;
  for (int i = 0; i < 20'000; ++i) found.push_back("/f" + std::to_string(i) + ".htm");
  for (const std::string& entry : found) fake.AddFile("/t" + entry);
  HeldProbeFileSystem fs(fake, "/t/f100.htm");
  Core core(kBrenfold, fs);
  core.threads(kThreads);
  class Closing final : public IndexProgress {
   public:
    explicit Closing(HeldProbeFileSystem& fs) : fs_(fs) {}
    void FolderScanned(std::size_t, std::size_t) override {}
    void EntryWritten(std::size_t, std::size_t) override {
      if (fs_.CloseWhileHeld()) throw Closed{};
    }

   private:
    HeldProbeFileSystem& fs_;
  } progress(fs);
  EXPECT_THROW(
      MakeIndexFile(core, FoundListOf(found), "/t", "/out", PageForm::kClassic, nullptr, &progress),
      Closed);
  EXPECT_TRUE(fake.committed.empty());
  // Each thread ends at the entry it was at (or the next), not at the end of its chunk of
  // hundreds.
  EXPECT_LE(fs.looked_up_after_close, static_cast<int>(4 * kThreads));
}

}  // namespace
}  // namespace brenfold
