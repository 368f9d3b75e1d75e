/*
 * Drives the folder chooser through its widgets, found by object name, and checks what it shows,
 * what it answers and what it leaves on disk. Some tests build the dialog and look at it directly.
 * Those that run its modal loop block until it closes, so a BoxAnswerer has to exist beforehand to
 * act from inside that loop. The process's current directory is shared state throughout: opening a
 * folder changes it, and relative texts are taken against it, so the fixture sets it up and puts
 * it back.
 */
#include "main_dialog/qt/select_dir_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>

#include "indexing/make_index.h"
#include "main_dialog/qt/support/box_answerer.h"
#include "main_dialog/qt/support/qt_print.h"
#include "support/core.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"

namespace brenfold {
namespace {

using testing::BoxAnswerer;
using testing::On;
using testing::TempDir;

// A widget that is not found is recorded as a failure and comes back as null; a fatal assertion
// cannot be used in a function that returns a value.
template <class W>
W* Child(QWidget* dialog, const char* name) {
  W* widget = dialog->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Sends a real press and release to the middle of the button, so the test goes through the
// button's own signal and not through a direct call into the dialog.
void Click(QWidget* dialog, const char* button) {
  QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

// The answer Yes to the question whether to create the folder.
void PressYes(QWidget* box) {
  auto* question = qobject_cast<QMessageBox*>(box);
  // A fatal assertion returns from this function, so the null pointer is not used below; the test
  // itself goes on.
  ASSERT_NE(question, nullptr) << box->metaObject()->className();
  QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
}

// The text has to occur once in the whole list. Ancestors count as well as subfolders, so a
// subfolder named like a part of the temporary path would fail the check.
void DoubleClick(QTreeWidget* list, const QString& text) {
  const QList<QTreeWidgetItem*> found =
      list->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  // The click below goes to a point in the viewport, so the row must be scrolled into sight before
  // its rectangle is taken.
  list->scrollToItem(found[0]);
  const QPoint centre = list->visualItemRect(found[0]).center();
  // A widget's double click comes after the press and release of a first click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

// The iterator visits a parent before its children, so nested rows read from the root down: first
// the path, then the open folder's subfolders.
QStringList FolderListTexts(QTreeWidget* list) {
  QStringList texts;
  for (QTreeWidgetItemIterator it(list); *it; ++it) texts.push_back((*it)->text(0));
  return texts;
}

// Every row of the greyed file list, as its model holds them, not only those in sight.
QStringList FileListTexts(QAbstractItemView* list) {
  // A model may load its rows in batches, and rowCount() counts those loaded so far, so fetching
  // has to finish before the rows are read.
  QAbstractItemModel* model = list->model();
  while (model->canFetchMore({})) model->fetchMore({});
  QStringList texts;
  for (int row = 0; row < model->rowCount(); ++row) {
    texts.push_back(model->data(model->index(row, 0)).toString());
  }
  return texts;
}

// Each test runs in a fresh folder tree that is the process's current directory; the
// current directory is put back afterwards. The application is named as the program is,
// for the boxes the chooser titles with that name.
class SelectDirDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = QDir::currentPath();
    tree_.MakeFolder("b");
    tree_.MakeFolder("A/inner");
    tree_.MakeFolder("c");
    tree_.Write("notes.txt", "x");
    tree_.Write("A/a.txt", "");
    // currentPath() reports a path with links resolved. Were the temporary folder reached through
    // a link, comparing against the unresolved path would fail.
    root_ = QDir(QString::fromStdString(tree_.path())).canonicalPath();
    ASSERT_TRUE(QDir::setCurrent(root_));
    saved_name_ = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("brenfold"));
  }
  void TearDown() override {
    // tree_ is destroyed after TearDown, so the process has left the folder by then.
    QDir::setCurrent(saved_);
    QCoreApplication::setApplicationName(saved_name_);
  }

  // Joins without tidying: Path("A/inner/..") keeps its dots, which lets a test hand the chooser
  // an untidy path.
  QString Path(const QString& relative) const { return root_ + '/' + relative; }
  // The names the folder list shows above the open folder's subfolders.
  QStringList AncestorNames() const {
    QStringList names{QStringLiteral("/")};
    // With a root_ of /tmp/t1, mid(1) drops the leading slash, so split gives tmp and t1 without
    // an empty first part, and the result is /, tmp, t1.
    names += root_.mid(1).split('/');
    return names;
  }

  TempDir tree_;
  QString root_;
  QString saved_;
  QString saved_name_;
};

TEST_F(SelectDirDlgTest, OpensAtCurrentDirectoryShowingPathFoldersAndGreyedFiles) {
  for (const TChooserRequest& request : {TextFolderRequest(), OutputFolderRequest()}) {
    TSelectDirDlg dialog(request, kBrenfoldWindow);
    EXPECT_EQ(dialog.Directory(), root_);
    EXPECT_EQ(QDir::currentPath(), root_);
    EXPECT_EQ(Child<QLabel>(&dialog, "DirLabel")->toolTip(), root_);
    EXPECT_EQ(FolderListTexts(Child<QTreeWidget>(&dialog, "DirList")),
              (AncestorNames() + QStringList{"A", "b", "c"}));
    auto* files = Child<QAbstractItemView>(&dialog, "FileList");
    EXPECT_EQ(FileListTexts(files), QStringList{"notes.txt"});
    EXPECT_FALSE(files->isEnabled());
    EXPECT_EQ(Child<QComboBox>(&dialog, "DriveList")->itemText(0), "/");
    // Looked up directly, because Child would record a failure for the chooser that has no name
    // box.
    auto* edit_box = dialog.findChild<QLineEdit*>(QStringLiteral("EditBox"));
    EXPECT_EQ(edit_box != nullptr, request.allow_typing);
    if (edit_box != nullptr) {
      EXPECT_EQ(edit_box->text(), root_);
      // The whole path is selected, so that typing replaces it.
      EXPECT_EQ(edit_box->selectedText(), root_);
    }
  }
}

TEST_F(SelectDirDlgTest, FileListShowsEveryEntryButFoldersInNameOrder) {
  // Of every kind but folders and links to folders, hidden ones too; letter case ignored,
  // digits one at a time.
  for (const char* name :
       {"zeta.txt", "b.txt", "f2.txt", "A.txt", ".hidden.txt", "f10.txt", "c.TXT"}) {
    tree_.Write(std::string("kinds/") + name, "");
  }
  tree_.MakeFolder("kinds/sub");
  ASSERT_TRUE(QFile::link(Path("kinds/b.txt"), Path("kinds/link-to-file")));
  // The target does not exist, so the link cannot be told to lead to a folder; it is expected
  // among the files.
  ASSERT_TRUE(QFile::link(Path("kinds/nowhere"), Path("kinds/dangling")));
  ASSERT_TRUE(QFile::link(Path("A"), Path("kinds/link-to-folder")));
  // A named pipe is neither a regular file nor a folder, yet its name belongs in the list.
  ASSERT_EQ(mkfifo((tree_ / "kinds/pipe").c_str(), 0600), 0);
  TChooserRequest request = TextFolderRequest();
  request.initial_folder = Path("kinds").toStdString();
  {
    TSelectDirDlg dialog(request, kBrenfoldWindow);
    // In this order f10.txt comes before f2.txt: at the second character 1 sorts before 2, and the
    // digits are not read as a number.
    EXPECT_EQ(FileListTexts(Child<QAbstractItemView>(&dialog, "FileList")),
              (QStringList{".hidden.txt", "A.txt", "b.txt", "c.TXT", "dangling", "f10.txt",
                           "f2.txt", "link-to-file", "pipe", "zeta.txt"}));
    EXPECT_EQ(FolderListTexts(Child<QTreeWidget>(&dialog, "DirList")),
              (AncestorNames() + QStringList{"kinds", "link-to-folder", "sub"}));
  }

  // Far more names than the list shows at once, made in no order: all of them are there,
  // sorted, the first at the top and the last in sight once scrolled to the end.
  constexpr int kCount = 3000;
  std::vector<int> numbers(kCount);
  std::iota(numbers.begin(), numbers.end(), 0);
  // The fixed seed repeats the same shuffle from run to run, so a failure can be reproduced.
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  // Padded to four digits, 7 gives n0007.txt. That makes name order equal to number order up to
  // 2999; unpadded, n10.txt would sort before n2.txt.
  const auto name = [](int number) {
    return QStringLiteral("n%1.txt").arg(number, 4, 10, QChar(u'0'));
  };
  for (int number : numbers) tree_.Write("many/" + name(number).toStdString(), "");
  QStringList expected;
  for (int number = 0; number < kCount; ++number) expected.push_back(name(number));
  request.initial_folder = Path("many").toStdString();
  TSelectDirDlg dialog(request, kBrenfoldWindow);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* files = Child<QAbstractItemView>(&dialog, "FileList");
  EXPECT_EQ(FileListTexts(files), expected);
  EXPECT_FALSE(files->isEnabled());
  // A point just inside the top left corner of the viewport, where the first row must lie before
  // any scrolling.
  EXPECT_EQ(files->indexAt(QPoint(4, 4)).data().toString(), name(0));
  files->scrollToBottom();
  // Row 2999, n2999.txt. FileListTexts above has already fetched all the rows, so the index is
  // valid. The check asks for an overlap with the viewport, so a row partly cut off still passes.
  const QModelIndex last = files->model()->index(kCount - 1, 0);
  EXPECT_TRUE(files->viewport()->rect().intersects(files->visualRect(last)));
  // Opening another folder shows only its files.
  ASSERT_TRUE(dialog.OpenFolder(Path("A")));
  EXPECT_EQ(FileListTexts(files), QStringList{"a.txt"});
}

TEST_F(SelectDirDlgTest, DoubleClickOpensFolderAndMakesItCurrentDirectory) {
  TSelectDirDlg dialog(OutputFolderRequest(), kBrenfoldWindow);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* folders = Child<QTreeWidget>(&dialog, "DirList");
  auto* edit_box = Child<QLineEdit>(&dialog, "EditBox");

  // A text that must be lost: opening a folder replaces what the name box holds with that folder's
  // path, again fully selected.
  edit_box->setText(QStringLiteral("typed"));
  DoubleClick(folders, QStringLiteral("A"));
  EXPECT_EQ(QDir::currentPath(), Path("A"));
  EXPECT_EQ(dialog.Directory(), Path("A"));
  EXPECT_EQ(Child<QLabel>(&dialog, "DirLabel")->toolTip(), Path("A"));
  EXPECT_EQ(edit_box->text(), Path("A"));
  EXPECT_EQ(edit_box->selectedText(), Path("A"));
  // A has moved into the path, and its siblings b and c are gone from the list.
  EXPECT_EQ(FolderListTexts(folders), (AncestorNames() + QStringList{"A", "inner"}));
  EXPECT_EQ(FileListTexts(Child<QAbstractItemView>(&dialog, "FileList")), QStringList{"a.txt"});

  // Up the path: the root itself.
  DoubleClick(folders, QStringLiteral("/"));
  EXPECT_EQ(QDir::currentPath(), "/");
  EXPECT_EQ(dialog.FolderText(), "/");
  // Only the first row is checked, since what lies under / depends on the machine.
  EXPECT_EQ(FolderListTexts(folders).first(), "/");
}

// Qt takes a path that begins with a colon as one into its built-in resources. Such a name
// therefore works only when joined to the open folder's path.
TEST_F(SelectDirDlgTest, FolderWhoseNameBeginsWithAColonOpensInsideTheOpenFolder) {
  tree_.MakeFolder(":colon/x");
  TSelectDirDlg dialog(TextFolderRequest(), kBrenfoldWindow);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* folders = Child<QTreeWidget>(&dialog, "DirList");
  DoubleClick(folders, QStringLiteral(":colon"));
  EXPECT_EQ(dialog.Directory(), Path(":colon"));
  EXPECT_EQ(FolderListTexts(folders), (AncestorNames() + QStringList{":colon", "x"}));
}

TEST_F(SelectDirDlgTest, ChoosingDriveOpensItsRoot) {
  TSelectDirDlg dialog(TextFolderRequest(), kBrenfoldWindow);
  auto* drives = Child<QComboBox>(&dialog, "DriveList");
  ASSERT_EQ(drives->itemText(0), "/");
  // activated is the signal of a user's choice; setting the current index from code would not send
  // it.
  emit drives->activated(0);
  EXPECT_EQ(QDir::currentPath(), "/");
  EXPECT_EQ(dialog.Directory(), "/");
}

// A file and a name that does not exist are both refused by a false return value, and neither the
// current directory nor the open folder moves.
TEST_F(SelectDirDlgTest, FolderThatCannotBeEnteredChangesNothing) {
  TSelectDirDlg dialog(TextFolderRequest(), kBrenfoldWindow);
  EXPECT_FALSE(dialog.OpenFolder(Path("notes.txt")));
  EXPECT_FALSE(dialog.OpenFolder(Path("missing")));
  EXPECT_EQ(QDir::currentPath(), root_);
  EXPECT_EQ(dialog.Directory(), root_);
}

TEST_F(SelectDirDlgTest, InitialFolderIsOpenedLikeAnyOther) {
  TChooserRequest request = TextFolderRequest();
  // A relative initial folder is taken against the current directory, which SetUp made root_.
  request.initial_folder = "A/inner";
  TSelectDirDlg dialog(request, kBrenfoldWindow);
  EXPECT_EQ(dialog.Directory(), Path("A/inner"));
  EXPECT_EQ(QDir::currentPath(), Path("A/inner"));
}

TEST_F(SelectDirDlgTest, TextFolderChooserAnswersOpenFolderAbsolute) {
  ASSERT_TRUE(QFile::link(Path("A"), Path("link")));
  // A main window in a corner: the chooser is centred on the screen all the same.
  QWidget window;
  window.setGeometry(0, 0, 200, 100);
  window.show();
  struct Row {
    QString open;  // empty: nothing opened
    QString answer;
  };
  // The answer has dots and links resolved: A/inner/.. and link, which points to A, both come back
  // as A.
  for (const Row& row :
       {Row{"", root_}, Row{Path("A/inner"), Path("A/inner")}, Row{Path("A/inner/.."), Path("A")},
        Row{Path("link"), Path("A")}, Row{"/", "/"}}) {
    // The previous row left the process in the folder it opened, and the chooser opens at the
    // current directory.
    ASSERT_TRUE(QDir::setCurrent(root_));
    BoxAnswerer answerer(On<TSelectDirDlg>([&](TSelectDirDlg* dialog) {
      EXPECT_TRUE(dialog->isModal());
      const QPoint off_centre =
          dialog->frameGeometry().center() - dialog->screen()->availableGeometry().center();
      // The length is the sum of both offsets, so one pixel of rounding in each direction is
      // allowed.
      EXPECT_LE(off_centre.manhattanLength(), 2);
      if (!row.open.isEmpty()) {
        EXPECT_TRUE(dialog->OpenFolder(row.open));
      }
      Click(dialog, "OKButton");
    }));
    const TChooserAnswer answer = SelectDirectory(TextFolderRequest(), kBrenfoldWindow, &window);
    EXPECT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.CountOf<TSelectDirDlg>(), 1u);
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.folder, row.answer) << row.open.toStdString();
    EXPECT_EQ(QDir::currentPath(), row.answer);
  }
}

// How a row expects the question to be met. kNotAsked stands for a text whose folder exists
// already, so that no question may appear.
enum class Reply { kNotAsked, kYesButton, kEnter, kNoButton, kEscape };

TEST_F(SelectDirDlgTest, OutputFolderChooserAnswersTextAsTypedAndCreatesAfterYes) {
  struct Row {
    QString typed;
    Reply reply;
    bool confirmed;
    QString folder_afterwards;  // relative to the tree, or empty
  };
  // The answer keeps the text to the letter: new/deep/er/ comes back with its last slash, while
  // all three levels are created on disk. The two rows with gone can share a name because neither
  // creates it.
  const Row rows[] = {
      {"A/", Reply::kNotAsked, true, "A"},
      {Path("b"), Reply::kNotAsked, true, "b"},
      {"new/deep/er/", Reply::kYesButton, true, "new/deep/er"},
      {"made", Reply::kEnter, true, "made"},
      {"gone", Reply::kNoButton, false, ""},
      {"gone", Reply::kEscape, false, ""},
      // A folder that cannot be made is not reported here; the text still goes back.
      {"notes.txt", Reply::kYesButton, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    bool asked = false;
    const auto question = [&](QMessageBox* box) {
      asked = true;
      EXPECT_EQ(box->text(), QString::fromUtf8(kCreateFolderQuestion.data()));
      EXPECT_EQ(box->windowTitle(), "brenfold");
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
      // Enter relies on Yes being the default button. A question that comes up in a kNotAsked row
      // is answered No here, and the check of asked after the chooser closes reports it.
      switch (row.reply) {
        case Reply::kYesButton:
          QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
          break;
        case Reply::kEnter: QTest::keyClick(box, Qt::Key_Return); break;
        case Reply::kEscape: QTest::keyClick(box, Qt::Key_Escape); break;
        default: QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
      }
    };
    const auto chooser = [&](TSelectDirDlg* dialog) {
      Child<QLineEdit>(dialog, "EditBox")->setText(row.typed);
      // The question runs inside this click, so by the next line it has been answered.
      Click(dialog, "OKButton");
      if (!row.confirmed) {
        // The question was answered No: the chooser is still there, the text as it was.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Child<QLineEdit>(dialog, "EditBox")->text(), row.typed);
        // Without this the chooser would stay open and SelectDirectory would not return.
        Click(dialog, "CancelButton");
      }
    };
    // Windows are sorted by type in turn: the chooser, then the question, then a failure for
    // anything else.
    BoxAnswerer answerer(On<TSelectDirDlg>(chooser, On<QMessageBox>(question, [](QWidget* other) {
                                             ADD_FAILURE()
                                                 << "a " << other->metaObject()->className();
                                           })));
    const TChooserAnswer answer = SelectDirectory(OutputFolderRequest(), kBrenfoldWindow, nullptr);
    EXPECT_EQ(asked, row.reply != Reply::kNotAsked);
    // The chooser and the question, if asked; no error box.
    EXPECT_EQ(answerer.boxes.size(), asked ? 2u : 1u);
    EXPECT_EQ(answer.confirmed, row.confirmed);
    if (row.confirmed) {
      EXPECT_EQ(answer.folder, row.typed);
    }
    if (!row.folder_afterwards.isEmpty()) {
      EXPECT_TRUE(QFileInfo(Path(row.folder_afterwards)).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(Path("gone")));
    // Typing and confirming a folder, or even creating it, does not open it: the current directory
    // stays where the chooser started.
    EXPECT_EQ(QDir::currentPath(), root_);
  }
}

TEST_F(SelectDirDlgTest, NameBoxTakesAPastedTextOfAnyLengthWhole) {
  // Far beyond the toolkit's default limit of 32,767 characters. No folder can have such
  // a name, so the chooser asks; after Yes the whole text is the answer.
  constexpr int kLength = 100'000;
  // The padding makes up the length: with a root_ of 20 characters, 99,975 slashes, the 20 and the
  // 5 of /made add up to 100,000.
  const QString typed = QString(kLength - root_.size() - 5, u'/') + root_ + QStringLiteral("/made");
  BoxAnswerer answerer(On<TSelectDirDlg>(
      [&](TSelectDirDlg* dialog) {
        auto* edit_box = Child<QLineEdit>(dialog, "EditBox");
        QApplication::clipboard()->setText(typed);
        // The box opens with the folder's path in it, which would otherwise add to the length.
        edit_box->clear();
        QTest::keySequence(edit_box, QKeySequence::Paste);
        EXPECT_EQ(edit_box->text().size(), kLength);
        Click(dialog, "OKButton");
      },
      PressYes));
  const TChooserAnswer answer = SelectDirectory(OutputFolderRequest(), kBrenfoldWindow, nullptr);
  EXPECT_EQ(answerer.CountOf<QMessageBox>(), 1u);
  EXPECT_TRUE(answer.confirmed);
  EXPECT_EQ(answer.folder.size(), kLength);
  EXPECT_TRUE(answer.folder == typed);  // not printed: 100,000 characters
}

TEST_F(SelectDirDlgTest, RelativeNameIsCreatedInsideOpenFolder) {
  BoxAnswerer answerer(On<TSelectDirDlg>(
      [&](TSelectDirDlg* dialog) {
        // Opening A/inner also makes it the current directory, so out/more is created there and
        // not in root_, where the chooser started.
        ASSERT_TRUE(dialog->OpenFolder(Path("A/inner")));
        Child<QLineEdit>(dialog, "EditBox")->setText("out/more");
        Click(dialog, "OKButton");
      },
      PressYes));
  const TChooserAnswer answer = SelectDirectory(OutputFolderRequest(), kBrenfoldWindow, nullptr);
  EXPECT_TRUE(answer.confirmed);
  EXPECT_EQ(answer.folder, "out/more");
  EXPECT_TRUE(QFileInfo(Path("A/inner/out/more")).isDir());
  EXPECT_FALSE(QFileInfo::exists(Path("out")));
}

// An empty text still brings up the question. After Yes, SelectDirectory throws in place of
// answering, with the wording of the variant it was given.
TEST_F(SelectDirDlgTest, EmptyTextConfirmedWithYesFailsWithVariantsError) {
  for (const WindowVariant* variant : {&kBrenfoldWindow, &kBrenfoldLegacyWindow}) {
    BoxAnswerer answerer(On<TSelectDirDlg>(
        [&](TSelectDirDlg* dialog) {
          Child<QLineEdit>(dialog, "EditBox")->clear();
          Click(dialog, "OKButton");
        },
        PressYes));
    try {
      SelectDirectory(OutputFolderRequest(), *variant, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), variant->create_folder_error);
    }
    // The one message box is the question; the error goes to the caller and is not shown by the
    // chooser.
    EXPECT_EQ(answerer.CountOf<QMessageBox>(), 1u);
  }
}

TEST_F(SelectDirDlgTest, HelpReportsMissingHelpInBrenfoldOnlyAndChooserStaysOpen) {
  struct Row {
    const WindowVariant* variant;
    QStringList errors;  // as the error boxes show them
  };
  // The box shows the error with a full stop added. It is expected twice for kBrenfoldWindow, once
  // for the button and once for F1, and not at all for kBrenfoldLegacyWindow.
  const QString missing = QString::fromUtf8(kHelpMissingError) + '.';
  for (const Row& row :
       {Row{&kBrenfoldWindow, {missing, missing}}, Row{&kBrenfoldLegacyWindow, {}}}) {
    // Help by its button and by F1, from inside the chooser's own modal loop; the error
    // boxes are answered with Enter.
    bool open_after_help = false;
    BoxAnswerer answerer(On<TSelectDirDlg>([&](TSelectDirDlg* dialog) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
      auto* help = Child<QPushButton>(dialog, "HelpButton");
      EXPECT_TRUE(help->isVisible());
      QTest::mouseClick(help, Qt::LeftButton);
      QTest::keyClick(Child<QLineEdit>(dialog, "EditBox"), Qt::Key_F1);
      QCoreApplication::processEvents();
      // Stored here and checked after exec() returns. It stays false if the handler leaves early
      // at its assertion, so the later check also shows that the handler got this far.
      open_after_help = dialog->isVisible();
      Click(dialog, "CancelButton");
    }));
    TSelectDirDlg chooser(OutputFolderRequest(), *row.variant);
    EXPECT_EQ(chooser.exec(), QDialog::Rejected);
    ASSERT_GE(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.CountOf<TSelectDirDlg>(), 1u);
    QStringList errors;
    for (const testing::ShownBox& box : answerer.boxes) {
      // The chooser is modal too and so is among the recorded windows; whatever remains has to be
      // an error box.
      if (box.type == &TSelectDirDlg::staticMetaObject) continue;
      EXPECT_EQ(box.icon, QMessageBox::Critical);
      errors << box.text;
    }
    EXPECT_EQ(errors, row.errors);
    EXPECT_TRUE(open_after_help);
  }

  TChooserRequest without_help = TextFolderRequest();
  // A help_context of zero leaves the Help button out altogether.
  without_help.help_context = 0;
  TSelectDirDlg dialog(without_help, kBrenfoldWindow);
  EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("HelpButton")), nullptr);
}

TEST_F(SelectDirDlgTest, CancelIsUnconfirmedCreatesNothingButKeepsOpenedDirectory) {
  enum class Way { kCancelButton, kEscape, kCloseBox };
  for (const Way way : {Way::kCancelButton, Way::kEscape, Way::kCloseBox}) {
    ASSERT_TRUE(QDir::setCurrent(root_));
    BoxAnswerer answerer(On<TSelectDirDlg>([&](TSelectDirDlg* dialog) {
      ASSERT_TRUE(dialog->OpenFolder(Path("A")));
      auto* edit_box = Child<QLineEdit>(dialog, "EditBox");
      // A typed text that cancelling must discard. Were it acted on, the folder would appear in A,
      // the current directory by then, which is why A/fresh is looked for below.
      edit_box->setText("fresh");
      switch (way) {
        case Way::kCancelButton: Click(dialog, "CancelButton"); break;
        // Sent to the name box, not to the dialog, to show that Escape still closes the chooser
        // while the text has the focus.
        case Way::kEscape: QTest::keyClick(edit_box, Qt::Key_Escape); break;
        case Way::kCloseBox: dialog->close();
      }
    }));
    const TChooserAnswer answer = SelectDirectory(OutputFolderRequest(), kBrenfoldWindow, nullptr);
    EXPECT_FALSE(answer.confirmed);
    EXPECT_EQ(QDir::currentPath(), Path("A"));
    EXPECT_FALSE(QFileInfo::exists(Path("A/fresh")));
  }
}

// Cancelling discards the answer but not the change of directory, and a later run of MakeIndex
// sees that change through its relative texts.
TEST_F(SelectDirDlgTest, MakeIndexTakesRelativeTextsAgainstFolderOpenedInCancelledChooser) {
  BoxAnswerer answerer(On<TSelectDirDlg>([&](TSelectDirDlg* dialog) {
    DoubleClick(Child<QTreeWidget>(dialog, "DirList"), QStringLiteral("A"));
    Click(dialog, "CancelButton");
  }));
  ASSERT_FALSE(SelectDirectory(TextFolderRequest(), kBrenfoldWindow, nullptr).confirmed);

  const std::unique_ptr<platform::FileSystem> file_system = platform::MakeNativeFileSystem();
  const testing::Core core(kBrenfold, *file_system);
  // The two folder texts as the main window would hold them.
  testing::RecordingWindow window(".", "inner");
  EXPECT_EQ(MakeIndex(core, window).result, MakeIndexOutcome::Result::kWritten);
  EXPECT_EQ(window.box, std::vector<std::string>{"/a.txt"});
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(QFileInfo::exists(Path("A/inner/mstext.htm")));
}

}  // namespace
}  // namespace brenfold
