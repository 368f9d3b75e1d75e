// What the window decides whatever toolkit draws it: the error box's full stop, the
// application title, and the folder choosers' answers, questions and creations.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "main_dialog/application_title.h"
#include "main_dialog/error_text.h"
#include "main_dialog/folder_chooser.h"
#include "main_dialog/window_start.h"
#include "platform/code_page.h"

namespace brenfold {
namespace {

// The rule looks at the end of the message only: space, '!', ')', ',' and '-' sort below '.', so
// nothing is added, while '/', digits and letters sort above it. The two Japanese rows end in
// UTF-8 bytes from 0x80 up, which count as above '.', so even a message already closed by 。 gains
// a '.'. A comparison of plain char would see those bytes as negative where char is signed, and
// these rows would fail. An empty message stays empty.
TEST(FullStopRule, AddedOnlyAfterACharacterAboveTheFullStop) {
  const std::pair<const char*, const char*> rows[] = {
      {"Disk full", "Disk full."},
      {"Done.", "Done."},
      {"Wait...", "Wait..."},
      {"trailing space ", "trailing space "},
      {"Stop!", "Stop!"},
      {"(see above)", "(see above)"},
      {"a, b,", "a, b,"},
      {"dash-", "dash-"},  // '-' is below '.'
      {"slash/", "slash/."},
      {"42", "42."},
      {"", ""},
      {"状況感知型ヘルプがインストールされていません。",
       "状況感知型ヘルプがインストールされていません。."},
      {"ディレクトリを作成できません", "ディレクトリを作成できません."},
  };
  for (const auto& [message, shown] : rows) {
    EXPECT_EQ(WithFullStop(message), shown) << message;
  }
}

// ASCII only: the toolkits' own lowering of other letters is tested with each of them.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so they fall outside A to Z and
    // pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The folder part has to go before the dot is looked for: "/a.b/LeafWick.tar.gz" first becomes
// "LeafWick.tar.gz", then "LeafWick", then "Leafwick". Cutting at the first dot of the whole path
// would stop inside "a.b". A name that starts with its only dot leaves an empty title.
TEST(ApplicationTitle, CutAtTheLastNameEndAndTheFirstDotFirstCharacterKept) {
  const struct {
    const char* path;
    // A set of characters, any one of which ends the folder part; the colon is what strips the
    // drive from "C:MYTOOL.EXE".
    const char* name_ends;
    const char* title;
  } rows[] = {
      {"/work/build/brenfold", "/", "brenfold"},
      {"/opt/MYTOOL.EXE", "/", "Mytool"},
      {"MYTOOL.EXE", "/", "Mytool"},
      {"/a.b/LeafWick.tar.gz", "/", "Leafwick"},
      {"/opt/.hidden", "/", ""},
      {"/opt/Back\\SLASH", "/", "Back\\slash"},  // a name character on POSIX
      {"C:\\Program Files\\Leafwick\\BRENFOLD.EXE", "\\/:", "Brenfold"},
      {"C:\\tools/Brenfold-Legacy.exe", "\\/:", "Brenfold-legacy"},
      {"C:MYTOOL.EXE", "\\/:", "Mytool"},
      {"C:\\bin\\Ärger.EXE", "\\/:", "Ärger"},  // the first character whole, however long
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TitleFromExecutable(row.path, row.name_ends, AsciiLower), row.title) << row.path;
  }
}

// Each window names the command line that runs its own core.
TEST(WindowStart, WithoutADisplayEachWindowNamesTheCommandLineThatDoesItsJob) {
  EXPECT_EQ(NoDisplayMessage(kBrenfoldWindow),
            "brenfold: the window needs a display, and none could be opened; brenfold-cli "
            "TEXT_FOLDER OUTPUT_FOLDER does the same job without one");
  EXPECT_EQ(NoDisplayMessage(kBrenfoldLegacyWindow),
            "brenfold-legacy: the window needs a display, and none could be opened; brenfold-cli "
            "--legacy TEXT_FOLDER OUTPUT_FOLDER does the same job without one");
}

TEST(FolderChooser, EachButtonsRequest) {
  const struct {
    const char* button;
    TChooserRequest request;
    // One flag is enough because each chooser has all three on or all three off.
    bool typing_and_creating;  // allow_typing, ask_before_create, create_after_close
  } rows[] = {
      {"text folder", TextFolderRequest(), false},
      {"output folder", OutputFolderRequest(), true},
  };
  for (const auto& [button, request, typing_and_creating] : rows) {
    SCOPED_TRACE(button);
    EXPECT_EQ(request.initial_folder, "");
    EXPECT_EQ(request.allow_typing, typing_and_creating);
    EXPECT_EQ(request.ask_before_create, typing_and_creating);
    EXPECT_EQ(request.create_after_close, typing_and_creating);
    // Not zero, so a help request from either chooser counts as one; the help test below passes
    // the same 1000, and shows that 0 asks for nothing.
    EXPECT_EQ(request.help_context, 1000);
  }
}

TEST(FolderChooser, OkAnswersTheNameBoxAsTypedOrElseTheOpenFolder) {
  const std::string open = "C:\\docs";
  for (const std::string typed : {"out\\", "", "D:\\new"}) {
    // The typed name comes back untouched: "out\" keeps its backslash, and an empty box answers ""
    // and does not fall back to the open folder.
    EXPECT_EQ(AnswerOnOk(OutputFolderRequest(), open, typed), typed);
    EXPECT_EQ(AnswerOnOk(TextFolderRequest(), open, typed), open);
  }
}

TEST(FolderChooser, OnlyTheOutputChooserAsksAndOnlyForAMissingFolder) {
  // The second argument tells whether the answered folder exists.
  EXPECT_TRUE(AsksBeforeClosing(OutputFolderRequest(), false));
  EXPECT_FALSE(AsksBeforeClosing(OutputFolderRequest(), true));
  EXPECT_FALSE(AsksBeforeClosing(TextFolderRequest(), false));
}

TEST(FolderChooser, CreatesAfterAConfirmedOutputChooserAndAnEmptyNameIsTheVariantsError) {
  // The last argument tells whether the name is empty. The text chooser creates nothing, so an
  // empty name gives false here and no error.
  EXPECT_FALSE(CreatesAfterClose(TextFolderRequest(), kBrenfoldWindow, true));
  EXPECT_FALSE(CreatesAfterClose(TextFolderRequest(), kBrenfoldWindow, false));
  EXPECT_TRUE(CreatesAfterClose(OutputFolderRequest(), kBrenfoldWindow, false));
  const std::pair<const WindowVariant*, const char*> rows[] = {
      {&kBrenfoldWindow, "ディレクトリを作成できません"},
      {&kBrenfoldLegacyWindow, "ディレクトリを作成することができません"},
  };
  for (const auto& [variant, error] : rows) {
    try {
      // The result is dropped because the call must throw; reaching the next line is itself the
      // failure.
      CreatesAfterClose(OutputFolderRequest(), *variant, true);
      ADD_FAILURE() << "no error for " << variant->caption;
    } catch (const std::runtime_error& thrown) {
      EXPECT_STREQ(thrown.what(), error);
    }
  }
}

TEST(FolderChooser, HelpReportsTheMissingHelpSystemInBrenfoldOnly) {
  try {
    AskForHelp(kBrenfoldWindow, 1000);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& thrown) {
    // This text already ends in 。, and the first table shows it gaining a further '.' when it goes
    // through WithFullStop.
    EXPECT_STREQ(thrown.what(), "状況感知型ヘルプがインストールされていません。");
  }
  EXPECT_NO_THROW(AskForHelp(kBrenfoldLegacyWindow, 1000));
  EXPECT_NO_THROW(AskForHelp(kBrenfoldWindow, 0));  // no help context, no help asked
}

// The folder list's path rows. In code page 932, 表 is 0x95 0x5C and ソ 0x83 0x5C: their
// second byte is no separator, for brenfold-legacy's names, which are those bytes.
TEST(FolderChooser, PathRowsFromTheRootDownNamedCharacterByCharacter) {
  // The table below refers to these rules by reference, so they need a name and must live until
  // the loop ends.
  const platform::PathRules cp932 =
      platform::WithLeadBytes(platform::kWindowsPathRules, CodePage("windows-31j"));
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const platform::PathRules& rules;
    const char* folder;
    Rows rows;  // folder, shown name
  } cases[] = {
      {platform::kWindowsPathRules, "C:\\", {{"C:\\", "C:\\"}}},
      {platform::kWindowsPathRules,
       "C:\\docs\\old",
       {{"C:\\", "C:\\"}, {"C:\\docs", "docs"}, {"C:\\docs\\old", "old"}}},
      {platform::kWindowsPathRules,  // brenfold's names are UTF-8
       "D:\\表示\\ソ",
       {{"D:\\", "D:\\"}, {"D:\\表示", "表示"}, {"D:\\表示\\ソ", "ソ"}}},
      {cp932,
       "C:\\\x95\x5C\x8E\xA6",
       {{"C:\\", "C:\\"}, {"C:\\\x95\x5C\x8E\xA6", "\x95\x5C\x8E\xA6"}}},
      {cp932,
       "C:\\x\\\x83\x5C",
       {{"C:\\", "C:\\"}, {"C:\\x", "x"}, {"C:\\x\\\x83\x5C", "\x83\x5C"}}},
      {cp932,
       "C:\\\x83\x5C\\a",
       {{"C:\\", "C:\\"}, {"C:\\\x83\x5C", "\x83\x5C"}, {"C:\\\x83\x5C\\a", "a"}}},
  };
  for (const auto& c : cases) {
    Rows rows;
    // For "C:\x\ソ" in code page 932, a split at every 0x5C byte would name the last row 0x83
    // alone; knowing 0x83 as a lead byte keeps the pair together. UTF-8 names need no such help,
    // since no byte of a multi-byte character equals 0x5C. The order of the rows is compared too,
    // root first.
    for (const ChooserPathRow& row : FolderAndAncestors(c.rules, c.folder)) {
      rows.emplace_back(row.folder, row.name);
    }
    EXPECT_EQ(rows, c.rows) << c.folder;
  }
}

}  // namespace
}  // namespace brenfold
