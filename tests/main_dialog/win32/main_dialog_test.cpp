// brenfold.exe and brenfold-legacy.exe as a user meets them, driven through window
// messages: the first start, Make Index through the boxes, the keys and the close box, the
// folder choosers and their boxes, and screenshots of both windows and both choosers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dialog_driver.h"
#include "main_dialog/win32/resource.h"

namespace brenfold::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ProgramRow {
  const wchar_t* executable;
  const wchar_t* caption;
  const wchar_t* title;  // the boxes' caption
  bool legacy;
};

const ProgramRow kBrenfoldExe{L"" BRENFOLD_EXE, L"Leafwick Ver1.3", L"brenfold", false};
const ProgramRow kLegacyExe{L"" BRENFOLD_LEGACY_EXE, L"Leafwick Ver1.2", L"brenfold-legacy", true};
const ProgramRow kBoth[] = {kBrenfoldExe, kLegacyExe};

std::string Name(const ProgramRow& row) {
  return row.legacy ? "brenfold-legacy" : "brenfold";
}

// Each test in a fresh folder, the programs' current directory at start.
class Win32Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseTestDesktop(); }
  static void TearDownTestSuite() { ForgetTestDesktop(); }
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("brenfold-ui-" + std::to_string(GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void Write(const fs::path& relative, const std::string& text) {
    fs::create_directories((folder_ / relative).parent_path());
    std::ofstream(folder_ / relative, std::ios::binary) << text;
  }
  std::wstring Folder() const { return folder_.wstring(); }

  // Runs `steps` for each program, started in `directory` (the test's folder unless named)
  // with its window up. A fatal failure ends the test there, as in a loop of the test's own.
  template <typename Steps>
  void ForEachProgram(const std::wstring& directory, Steps steps) {
    for (const ProgramRow& row : kBoth) {
      SCOPED_TRACE(Name(row));
      Program program(row.executable, directory);
      HWND window = program.MainWindow();
      ASSERT_NE(window, nullptr);
      steps(row, program, window);
      if (HasFatalFailure()) return;
    }
  }
  template <typename Steps>
  void ForEachProgram(Steps steps) {
    ForEachProgram(Folder(), steps);
  }

  fs::path folder_;
};

HWND Item(HWND dialog, int id) {
  return GetDlgItem(dialog, id);
}

// The box that the program shows next, read; fails the test when none comes.
Box NextBox(Program& program, const std::vector<HWND>& open) {
  HWND window = program.WaitForDialog(open);
  EXPECT_NE(window, nullptr) << "no box came up";
  return window != nullptr ? ReadBox(window) : Box{};
}

// Clicks the button beside a folder box: its chooser, or nullptr when none comes up.
HWND OpenChooser(Program& program, HWND window, int button) {
  Click(Item(window, button));
  return program.WaitForDialog({window});
}

// Opens the folder of the folder list's row `index` as a double click does.
void OpenRow(HWND chooser, LRESULT index) {
  SendMessageW(Item(chooser, IDC_DIRLIST), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDC_DIRLIST, LBN_DBLCLK), 0);
}

// Opens the folder above the open one, its row above.
void OpenFolderAbove(HWND chooser) {
  OpenRow(chooser, SendMessageW(Item(chooser, IDC_DIRLIST), LB_GETCURSEL, 0, 0) - 1);
}

TEST_F(Win32Dialogs, FirstStartIsTheStoredFormWithFocusInTheTextFolder) {
  const struct {
    int id;
    RECT place;
    const wchar_t* text;
  } controls[] = {
      {IDC_LABEL1, {16, 16, 72, 28}, L"Text folder"},
      {IDC_LABEL2, {16, 64, 112, 76}, L"Index output folder"},
      {IDC_SPEEDBUTTON1, {296, 32, 337, 54}, L""},
      {IDC_SPEEDBUTTON2, {296, 80, 337, 102}, L""},
      {IDC_INPUTFOLDEREDIT, {16, 32, 297, 52}, L""},
      {IDC_OUTPUTFOLDEREDIT, {16, 80, 297, 100}, L""},
      {IDC_MEMO1, {16, 120, 441, 281}, L"Found files."},
      {IDC_BUTTON1, {352, 80, 443, 105}, L"Make Index"},
  };
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    EXPECT_EQ(Text(window), row.caption);
    const SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, 454);
    EXPECT_EQ(client.cy, 295);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    if (row.legacy) {
      EXPECT_EQ(Frame(window).left, 192);
      EXPECT_EQ(Frame(window).top, 114);
    }
    for (const auto& control : controls) {
      SCOPED_TRACE(control.id);
      const RECT place = PlaceInParent(Item(window, control.id));
      EXPECT_EQ(place.left, control.place.left);
      EXPECT_EQ(place.top, control.place.top);
      EXPECT_EQ(place.bottom, control.place.bottom);
      // A label grows to its text when the face is wider than ＭＳ Ｐゴシック.
      EXPECT_GE(place.right, control.place.right);
      if (control.id != IDC_LABEL1 && control.id != IDC_LABEL2) {
        EXPECT_EQ(place.right, control.place.right);
      }
      EXPECT_EQ(Text(Item(window, control.id)), control.text);
    }
    EXPECT_EQ(program.Focus(), Item(window, IDC_INPUTFOLDEREDIT));
    for (const int id : {IDC_SPEEDBUTTON1, IDC_SPEEDBUTTON2}) {
      EXPECT_FALSE(GetWindowLongW(Item(window, id), GWL_STYLE) & WS_TABSTOP);
    }
    const LONG memo = GetWindowLongW(Item(window, IDC_MEMO1), GWL_STYLE);
    EXPECT_TRUE((memo & ES_MULTILINE) && (memo & WS_VSCROLL));
    EXPECT_FALSE(memo & (WS_HSCROLL | ES_AUTOHSCROLL));  // long lines wrap
  });
}

TEST_F(Win32Dialogs, NotFoundIsAPlainMessageCaptionedWithTheApplicationTitle) {
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    SetText(Item(window, IDC_INPUTFOLDEREDIT), Folder());
    SetText(Item(window, IDC_OUTPUTFOLDEREDIT), Folder());
    Click(Item(window, IDC_BUTTON1));
    const Box box = NextBox(program, {window});
    EXPECT_EQ(box.caption, row.title);
    EXPECT_EQ(box.text, L"TEXT File not Found.");
    EXPECT_FALSE(box.has_icon);
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    Answer(box, L"OK");
    EXPECT_TRUE(WaitUntilGone(box.window));
    EXPECT_EQ(Text(Item(window, IDC_MEMO1)), L"Found files.");
  });
}

TEST_F(Win32Dialogs, MakeIndexFillsTheFoundFilesAndWritesThePage) {
  Write("tree/a.txt", "first line\r\n");
  Write("tree/sub/b.htm", "<p>b</p>");
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    fs::remove(folder_ / "mstext.htm");
    SetText(Item(window, IDC_INPUTFOLDEREDIT), (folder_ / "tree").wstring());
    SetText(Item(window, IDC_OUTPUTFOLDEREDIT), L".");  // the program's current directory
    Click(Item(window, IDC_BUTTON1));
    HWND memo = Item(window, IDC_MEMO1);
    EXPECT_TRUE(WaitFor([&] { return Text(memo) != L"Found files."; }));
    EXPECT_EQ(program.WaitForDialog({window}, 300ms), nullptr) << "a box after success";
    // brenfold puts a folder's own entries after its subfolders'; brenfold-legacy keeps the
    // listing's order.
    const std::wstring found = Text(Item(window, IDC_MEMO1));
    if (row.legacy) {
      EXPECT_TRUE(found == L"\\sub\\b.htm\r\n\\a.txt" || found == L"\\a.txt\r\n\\sub\\b.htm")
          << "found files: " << found.size() << " characters";
    } else {
      EXPECT_EQ(found, L"\\sub\\b.htm\r\n\\a.txt");
    }
    std::ifstream page(folder_ / "mstext.htm", std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(page)), {});
    EXPECT_NE(html.find("<a href=\".\\tree\\sub\\b.htm\">"), std::string::npos);
    EXPECT_NE(html.find("first line<br>"), std::string::npos);
  });
}

// The box's lines, in order.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(L"\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) return lines;
    start = end + 2;
  }
}

// More lines than one piece of the box's filling: the pieces join into the one list, and
// the box shows its first line with the caret before it, as one text set at once would.
TEST_F(Win32Dialogs, ManyFoundFilesFillTheBoxWhole) {
  constexpr int kFiles = 700;
  std::vector<std::wstring> expected;
  wchar_t name[32];
  for (int i = 0; i < kFiles; ++i) {
    swprintf(name, 32, L"f%04d.txt", i);
    Write(fs::path(L"tree") / name, "");
    expected.push_back(L"\\" + std::wstring(name));
  }
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    SetText(Item(window, IDC_INPUTFOLDEREDIT), (folder_ / "tree").wstring());
    SetText(Item(window, IDC_OUTPUTFOLDEREDIT), Folder());
    Click(Item(window, IDC_BUTTON1));
    HWND memo = Item(window, IDC_MEMO1);
    // The run is over once the caption is the window's own again.
    ASSERT_TRUE(
        WaitFor([&] { return Text(memo) != L"Found files." && Text(window) == row.caption; }));
    EXPECT_EQ(program.WaitForDialog({window}, 300ms), nullptr) << "a box after success";
    std::vector<std::wstring> found = LinesOf(Text(memo));
    // brenfold-legacy keeps the listing's order.
    if (row.legacy) std::sort(found.begin(), found.end());
    EXPECT_TRUE(found == expected) << found.size() << " lines";
    DWORD start = 1;
    DWORD end = 1;
    SendMessageTimeoutW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, 5000, nullptr);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    DWORD_PTR first_shown = 1;
    SendMessageTimeoutW(memo, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000, &first_shown);
    EXPECT_EQ(first_shown, 0u);
  });
}

TEST_F(Win32Dialogs, EnterEscAndF1RunNothingAndCloseNothing) {
  ForEachProgram([&](const ProgramRow&, Program& program, HWND window) {
    for (const int id : {IDC_INPUTFOLDEREDIT, IDC_OUTPUTFOLDEREDIT, IDC_BUTTON1}) {
      for (const UINT key : {VK_RETURN, VK_ESCAPE, VK_F1}) PressKey(Item(window, id), key);
    }
    PressKey(Item(window, IDC_MEMO1), VK_ESCAPE);  // Enter makes a new line there
    EXPECT_EQ(program.WaitForDialog({window}, 300ms), nullptr) << "a box came up";
    EXPECT_FALSE(program.WaitForExit(0ms));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Text(Item(window, IDC_MEMO1)), L"Found files.");
  });
}

TEST_F(Win32Dialogs, TheCloseBoxEndsTheProgram) {
  ForEachProgram([&](const ProgramRow&, Program& program, HWND window) {
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(program.ExitCode(), 0u);
  });
}

// The taskbar gives an entry to a visible window that has no owner (and is no tool
// window), and none to an owned one without WS_EX_APPWINDOW. The program's entry is thus
// its application window's, with the application title (its icons: application_test.cpp,
// since Wine answers WM_GETICON to no other process).
TEST_F(Win32Dialogs, TheTaskbarEntryIsTheApplicationWindowsWithTheApplicationTitle) {
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    const LONG window_ex_style = GetWindowLongW(window, GWL_EXSTYLE);
    EXPECT_FALSE(window_ex_style & WS_EX_APPWINDOW);
    EXPECT_TRUE(window_ex_style & WS_EX_DLGMODALFRAME);
    HWND application = GetWindow(window, GW_OWNER);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(GetWindow(application, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(application));
    EXPECT_EQ(Text(application), row.title);
    const LONG application_ex_style = GetWindowLongW(application, GWL_EXSTYLE);
    EXPECT_TRUE(application_ex_style & WS_EX_APPWINDOW);
    EXPECT_FALSE(application_ex_style & WS_EX_TOOLWINDOW);
    const RECT frame = Frame(application);  // nothing of it shows
    EXPECT_EQ(frame.right - frame.left, 0);
    EXPECT_EQ(frame.bottom - frame.top, 0);

    HWND chooser = OpenChooser(program, window, IDC_SPEEDBUTTON1);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), window);
    // Close on the taskbar entry closes what is in front: the chooser, then the window.
    PostMessageW(application, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitUntilGone(chooser));
    EXPECT_FALSE(program.WaitForExit(300ms));
    PostMessageW(application, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(program.WaitForExit(10s));
    EXPECT_EQ(program.ExitCode(), 0u);
  });
}

std::wstring Row(HWND list, LRESULT index) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 5000,
                      &length);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

// The folder list's row of the open folder, without its indent.
std::wstring OpenFolderRow(HWND chooser) {
  HWND list = Item(chooser, IDC_DIRLIST);
  const std::wstring row = Row(list, SendMessageW(list, LB_GETCURSEL, 0, 0));
  return row.substr(std::min(row.find_first_not_of(L' '), row.size()));
}

// Opens the listed subfolder as a double click does.
void OpenListed(HWND chooser, const std::wstring& name) {
  HWND list = Item(chooser, IDC_DIRLIST);
  const std::wstring row = L"[" + name + L"]";
  const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(row.c_str()));
  ASSERT_NE(index, LB_ERR) << "no folder row for that name";
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDC_DIRLIST, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(list));
  // The path label (in lower case, as DlgDirList writes it) names the opened folder.
  EXPECT_TRUE(WaitFor([&] { return Text(Item(chooser, IDC_DIRPATH)).ends_with(L"\\" + name); }));
}

TEST_F(Win32Dialogs, AFolderOpenedInAChooserIsTheCurrentDirectoryAfterwards) {
  Write("docs/old/a.txt", "moved here\r\n");
  ForEachProgram([&](const ProgramRow&, Program& program, HWND window) {
    fs::remove(folder_ / "docs/mstext.htm");
    // OK answers the open folder as the system reports the current directory.
    HWND chooser = OpenChooser(program, window, IDC_SPEEDBUTTON1);
    ASSERT_NE(chooser, nullptr);
    OpenListed(chooser, L"docs");
    OpenListed(chooser, L"old");
    Click(Item(chooser, IDOK));
    ASSERT_TRUE(WaitUntilGone(chooser));
    EXPECT_EQ(Text(Item(window, IDC_INPUTFOLDEREDIT)), (folder_ / "docs" / "old").wstring());
    // Cancel changes no box, but the folder opened stays the current directory.
    chooser = OpenChooser(program, window, IDC_SPEEDBUTTON2);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(Text(Item(chooser, IDC_NAMEBOX)), (folder_ / "docs" / "old").wstring());
    // The folder list shows the path down to the open folder, "old", with "docs" above it.
    OpenFolderAbove(chooser);
    HWND name_box = Item(chooser, IDC_NAMEBOX);
    EXPECT_TRUE(WaitFor([&] { return Text(name_box) == (folder_ / "docs").wstring(); }));
    Click(Item(chooser, IDCANCEL));
    ASSERT_TRUE(WaitUntilGone(chooser));
    EXPECT_EQ(Text(Item(window, IDC_OUTPUTFOLDEREDIT)), L"");
    SetText(Item(window, IDC_INPUTFOLDEREDIT), L".");
    SetText(Item(window, IDC_OUTPUTFOLDEREDIT), L".");
    Click(Item(window, IDC_BUTTON1));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(folder_ / "docs" / "mstext.htm"); }));
  });
}

// In code page 932, 表 is 0x95 0x5C and ソ 0x83 0x5C: brenfold-legacy's names hold a byte
// that looks like a backslash. The subfolders stand in the order of their names, not of
// their bracketed rows ("[sub 2]" sorts before "[sub]").
TEST_F(Win32Dialogs, TheChooserNamesItsFoldersWholeAndSortsThemByName) {
  ASSERT_EQ(GetACP(), 932u);
  for (const wchar_t* name :
       {L"表示", L"ソ", L"sub", L"sub 2", L"Program Files", L"Program Files (x86)"}) {
    fs::create_directories(folder_ / name);
  }
  ForEachProgram(
      (folder_ / L"表示").wstring(), [&](const ProgramRow&, Program& program, HWND window) {
        HWND chooser = OpenChooser(program, window, IDC_SPEEDBUTTON2);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(OpenFolderRow(chooser), L"表示");
        // Up to the test's folder, the row above.
        OpenFolderAbove(chooser);
        HWND list = Item(chooser, IDC_DIRLIST);
        HWND name_box = Item(chooser, IDC_NAMEBOX);
        ASSERT_TRUE(WaitFor([&] { return Text(name_box) == Folder(); }));
        std::vector<std::wstring> subfolders;
        const LRESULT first = SendMessageW(list, LB_GETCURSEL, 0, 0) + 1;
        for (LRESULT index = first, count = SendMessageW(list, LB_GETCOUNT, 0, 0); index < count;
             ++index) {
          subfolders.push_back(Row(list, index));
        }
        const auto at = [&](const wchar_t* folder_row) {
          return std::find(subfolders.begin(), subfolders.end(), folder_row) - subfolders.begin();
        };
        ASSERT_EQ(subfolders.size(), 6u);
        EXPECT_LT(at(L"[sub]"), at(L"[sub 2]"));
        EXPECT_LT(at(L"[Program Files]"), at(L"[Program Files (x86)]"));
        EXPECT_LT(at(L"[Program Files (x86)]"), at(L"[sub]"));
        EXPECT_LT(at(L"[ソ]"), 6);
        // Into ソ: its row names it, and OK answers it.
        OpenRow(chooser, first + at(L"[ソ]"));
        ASSERT_TRUE(WaitFor([&] { return Text(name_box) == (folder_ / L"ソ").wstring(); }));
        EXPECT_EQ(OpenFolderRow(chooser), L"ソ");
        Click(Item(chooser, IDOK));
        ASSERT_TRUE(WaitUntilGone(chooser));
        EXPECT_EQ(Text(Item(window, IDC_OUTPUTFOLDEREDIT)), (folder_ / L"ソ").wstring());
      });
}

// The lists as the system's directory lists show them: the subfolders as "[name]" below
// the path, the files greyed under their names (one whose name begins with '[' after the
// others), the path label in lower case, and the open folder's drive chosen in the drive
// box, whose rows are "[-c-]" and the like.
TEST_F(Win32Dialogs, TheChooserListsFilesAndDrivesAsDirectoryListsShowThem) {
  fs::create_directories(folder_ / "docs");
  for (const char* name : {"b.txt", "[note].txt", "A.txt"}) Write(name, "x");
  std::wstring label = Folder();
  CharLowerBuffW(label.data(), static_cast<DWORD>(label.size()));
  const std::wstring drive_row = {L'[', L'-', label[0], L'-', L']'};
  for (const ProgramRow& row : kBoth) {
    SCOPED_TRACE(Name(row));
    Program program(row.executable, Folder());
    HWND window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    Click(Item(window, IDC_SPEEDBUTTON2));
    HWND chooser = program.WaitForDialog({window});
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(Text(Item(chooser, IDC_DIRPATH)), label);
    HWND list = Item(chooser, IDC_DIRLIST);
    const LRESULT open = SendMessageW(list, LB_GETCURSEL, 0, 0);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), open + 2);
    EXPECT_EQ(Row(list, open + 1), L"[docs]");
    HWND files = Item(chooser, IDC_FILELIST);
    std::vector<std::wstring> file_rows;
    for (LRESULT index = 0, count = SendMessageW(files, LB_GETCOUNT, 0, 0); index < count;
         ++index) {
      file_rows.push_back(Row(files, index));
    }
    EXPECT_EQ(file_rows, (std::vector<std::wstring>{L"A.txt", L"b.txt", L"[note].txt"}));
    HWND drives = Item(chooser, IDC_DRIVELIST);
    const LRESULT chosen = SendMessageW(drives, CB_GETCURSEL, 0, 0);
    ASSERT_NE(chosen, CB_ERR);
    std::wstring chosen_row(16, L'\0');
    chosen_row.resize(
        static_cast<std::size_t>(SendMessageW(drives, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                                              reinterpret_cast<LPARAM>(chosen_row.data()))));
    EXPECT_EQ(chosen_row, drive_row);

    // Into docs, which holds nothing: its lists are empty.
    OpenListed(chooser, L"docs");
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), SendMessageW(list, LB_GETCURSEL, 0, 0) + 1);
    EXPECT_EQ(SendMessageW(files, LB_GETCOUNT, 0, 0), 0);
    Click(Item(chooser, IDCANCEL));
    ASSERT_TRUE(WaitUntilGone(chooser));
  }
}

TEST_F(Win32Dialogs, ATypedRelativeNameIsCreatedAfterYesAndGoesInAsTyped) {
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    fs::remove_all(folder_ / "out");
    HWND chooser = OpenChooser(program, window, IDC_SPEEDBUTTON2);
    ASSERT_NE(chooser, nullptr);
    SetText(Item(chooser, IDC_NAMEBOX), L"out\\deeper");
    Click(Item(chooser, IDOK));
    const Box question = NextBox(program, {window, chooser});
    EXPECT_EQ(question.text, L"指定されたディレクトリが存在しません。作成しますか？");
    EXPECT_EQ(question.caption, row.title);
    EXPECT_TRUE(question.has_icon);
    ASSERT_EQ(question.buttons.size(), 2u);
    EXPECT_EQ(question.default_button, question.buttons[0]);  // Yes
    Answer(question, question.buttons[0]);
    ASSERT_TRUE(WaitUntilGone(question.window));
    ASSERT_TRUE(WaitUntilGone(chooser));
    Settle(window);
    EXPECT_EQ(Text(Item(window, IDC_OUTPUTFOLDEREDIT)), L"out\\deeper");
    EXPECT_TRUE(fs::is_directory(folder_ / "out" / "deeper"));
  });
}

TEST_F(Win32Dialogs, AnEmptyNameConfirmedIsTheVariantsErrorWithItsFullStop) {
  const auto error = [](const ProgramRow& row) {
    return row.legacy ? L"ディレクトリを作成することができません."
                      : L"ディレクトリを作成できません.";
  };
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    SetText(Item(window, IDC_OUTPUTFOLDEREDIT), L"kept");
    HWND chooser = OpenChooser(program, window, IDC_SPEEDBUTTON2);
    ASSERT_NE(chooser, nullptr);
    SetText(Item(chooser, IDC_NAMEBOX), L"");
    Click(Item(chooser, IDOK));
    const Box question = NextBox(program, {window, chooser});
    ASSERT_FALSE(question.buttons.empty());
    Answer(question, question.buttons[0]);
    const Box box = NextBox(program, {window, chooser, question.window});
    EXPECT_EQ(box.text, error(row));
    EXPECT_EQ(box.caption, row.title);
    EXPECT_TRUE(box.has_icon);
    Answer(box, L"OK");
    ASSERT_TRUE(WaitUntilGone(box.window));
    EXPECT_FALSE(IsWindowVisible(chooser));  // the chooser closed before the creation failed
    EXPECT_EQ(Text(Item(window, IDC_OUTPUTFOLDEREDIT)), L"kept");
  });
}

TEST_F(Win32Dialogs, HelpReportsTheMissingHelpInBrenfoldOnlyAndTheChooserStaysOpen) {
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    HWND chooser = OpenChooser(program, window, IDC_SPEEDBUTTON1);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(IsWindowVisible(Item(chooser, IDHELP)));
    for (int press = 0; press < 2; ++press) {
      if (press == 0) {
        Click(Item(chooser, IDHELP));
      } else {
        TypeKey(chooser, VK_F1);
      }
      if (row.legacy) {
        EXPECT_EQ(program.WaitForDialog({window, chooser}, 300ms), nullptr);
      } else {
        const Box box = NextBox(program, {window, chooser});
        EXPECT_EQ(box.text, L"状況感知型ヘルプがインストールされていません。.");
        EXPECT_TRUE(box.has_icon);
        Answer(box, L"OK");
        EXPECT_TRUE(WaitUntilGone(box.window));
      }
      EXPECT_TRUE(IsWindowVisible(chooser));
    }
    Click(Item(chooser, IDCANCEL));
  });
}

std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\041103A4\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return L"(none)";
  return length > 0 ? std::wstring(static_cast<const wchar_t*>(value)) : std::wstring();
}

TEST(Win32Resources, BrenfoldAloneCarriesItsVersionInformation) {
  const std::wstring brenfold = L"" BRENFOLD_EXE;
  std::vector<char> block(GetFileVersionInfoSizeW(brenfold.c_str(), nullptr));
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(
      GetFileVersionInfoW(brenfold.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010003u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010003u);
  EXPECT_EQ(VersionString(block, L"FileVersion"), L"1.3.0.0");
  EXPECT_EQ(VersionString(block, L"ProductVersion"), L"1.0.0.0");
  EXPECT_FALSE(VersionString(block, L"CompanyName").empty());
  EXPECT_EQ(VersionString(block, L"FileDescription"), L"");
  EXPECT_EQ(GetFileVersionInfoSizeW((L"" BRENFOLD_LEGACY_EXE), nullptr), 0u);
}

// Pictures beside the Linux ones, to be looked at: build/screenshots/wine-*.png.
TEST_F(Win32Dialogs, Screenshots) {
  fs::create_directories(BRENFOLD_SCREENSHOT_DIR);
  const fs::path shots = BRENFOLD_SCREENSHOT_DIR;
  Write("notes/a.txt", "");
  Write("readme.txt", "");
  ForEachProgram([&](const ProgramRow& row, Program& program, HWND window) {
    EXPECT_TRUE(program.WaitUntilPainted(window));
    EXPECT_TRUE(SaveScreenshot((shots / ("wine-" + Name(row) + ".png")).wstring(), Frame(window)));
    if (row.legacy) return;
    const std::pair<int, const char*> choosers[] = {
        {IDC_SPEEDBUTTON1, "wine-select-dir-text.png"},
        {IDC_SPEEDBUTTON2, "wine-select-dir-output.png"}};
    for (const auto& [button, name] : choosers) {
      HWND chooser = OpenChooser(program, window, button);
      ASSERT_NE(chooser, nullptr);
      EXPECT_TRUE(program.WaitUntilPainted(chooser));
      EXPECT_TRUE(SaveScreenshot((shots / name).wstring(), Frame(chooser)));
      Click(Item(chooser, IDCANCEL));
      ASSERT_TRUE(WaitUntilGone(chooser));
    }
  });
}

}  // namespace
}  // namespace brenfold::testing
