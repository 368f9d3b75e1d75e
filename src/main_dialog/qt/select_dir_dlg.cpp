/*
 * Shows a modal folder chooser and, once it is confirmed, passes the chosen folder on to be
 * created if the request calls for that. A double-click in the tree or a choice in the drive list
 * goes through OpenFolder, which enters the folder, stores its path in directory_ and has
 * ShowFolder refill the controls. Since ShowFolder and its helpers read directory_, it must be set
 * before they run. OK goes through accept, which may first ask a question, while help takes a
 * detour through a posted event.
 */
#include "main_dialog/qt/select_dir_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "main_dialog/qt/chooser_widgets.h"
#include "platform/chooser_roots.h"
#include "platform/file_system.h"

namespace brenfold {

namespace {

// Folder rows carry their full path under this role, because their text is only the last part of
// it.
constexpr int kPathRole = Qt::UserRole;
// The number is handed out at run time, so that it clashes with neither Qt's own event types nor
// another registered one.
const QEvent::Type kHelpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// "/home/u/docs" -> "/", "/home", "/home/u", "/home/u/docs"
std::vector<QString> FolderAndAncestors(const QString& folder) {
  std::vector<QString> chain{folder};
  // The path of "/" is "/" again, which ends the loop once the root is in the chain.
  for (QString parent = QFileInfo(folder).path(); parent != chain.back();
       parent = QFileInfo(parent).path()) {
    chain.push_back(parent);
  }
  // Outermost first, as FillFolderList hangs each entry under the one before it.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// The root's row shows the root itself.
QString NameOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name;
}

// Paths reach the system as its own file names are spelt.
std::string NativeName(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Not QDir::filePath, which takes a name that begins with ':' for a path of its own.
QString ChildPath(const QString& folder, const QString& name) {
  // The root already ends in '/': "/" and "usr" give "/usr", not "//usr", while "/home" and "u"
  // give "/home/u".
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace

TChooserAnswer SelectDirectory(const TChooserRequest& request, const WindowVariant& variant,
                               QWidget* parent) {
  TSelectDirDlg dialog(request, variant, parent);
  TChooserAnswer answer;
  answer.confirmed = dialog.exec() == QDialog::Accepted;
  // After a cancel the folder text stays empty and nothing is created.
  if (!answer.confirmed) return answer;
  answer.folder = dialog.FolderText();
  // Runs before the answer is returned: if it throws, the caller receives no answer and does not
  // touch its own text. The folders object made here lives until the call is over.
  CreateAfterClose(request, variant, *platform::MakeNativeChooserFolders(),
                   NativeName(answer.folder));
  return answer;
}

TSelectDirDlg::TSelectDirDlg(const TChooserRequest& request, const WindowVariant& variant,
                             QWidget* parent)
    : QDialog(parent),
      request_(request),
      variant_(variant),
      collation_(Collation::FromEnvironment()) {
  setWindowTitle(QString::fromUtf8(kChooserCaption));
  setModal(true);
  // Has to come before the connections and the first ShowFolder, which use the controls made here.
  LayOutControls();

  // The path is copied out of the row before OpenFolder runs, because a successful opening clears
  // the tree and deletes that row.
  connect(dir_list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (!OpenFolder(item->data(0, kPathRole).toString())) QApplication::beep();
  });
  // The activated signal comes only from the user's choice, so the setCurrentIndex() in
  // SelectDriveOf does not lead back here. When the root cannot be entered, directory_ is
  // unchanged and the list is set back to its drive.
  connect(drive_list_, &QComboBox::activated, this, [this](int index) {
    if (!OpenFolder(drive_list_->itemData(index).toString())) {
      QApplication::beep();
      SelectDriveOf(directory_);
    }
  });

  // Opening at the current directory changes nothing; an initial folder is opened like
  // any other.
  if (request_.initial_folder.empty() ||
      !OpenFolder(QString::fromStdString(request_.initial_folder))) {
    // Also reached when the initial folder cannot be entered; the chooser then starts at the
    // current directory instead of failing.
    directory_ = QFile::decodeName(folders_->CurrentDirectory().c_str());
    ShowFolder();
  }
  // ShowFolder has selected the whole text of the name box, so typing right away replaces it.
  if (edit_box_ != nullptr) {
    edit_box_->setFocus();
  } else {
    dir_list_->setFocus();
  }
  resize(460, 340);
}

void TSelectDirDlg::LayOutControls() {
  auto* grid = new QGridLayout;
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // Both lists span rows 4 and 5, so the stretch of row 5 gives them the spare height. Rows 0 and
  // 1 stay empty when there is no name box.
  grid->setRowStretch(5, 1);

  if (request_.allow_typing) {
    edit_box_ = new QLineEdit(this);
    edit_box_->setObjectName(QStringLiteral("EditBox"));
    // A folder text may be of any length; the toolkit would cut it at 32,767 characters.
    edit_box_->setMaxLength(std::numeric_limits<int>::max());
    auto* caption = new QLabel(QStringLiteral("ディレクトリ名(&N):"), this);
    caption->setBuddy(edit_box_);
    grid->addWidget(caption, 0, 0, 1, 2);
    grid->addWidget(edit_box_, 1, 0, 1, 2);
  }

  dir_list_ = new FolderTree(this);
  dir_list_->setObjectName(QStringLiteral("DirList"));
  dir_list_->setHeaderHidden(true);
  dir_list_->setRootIsDecorated(false);
  // The tree shows one path and the folders below it, fully expanded. Folding is turned off
  // because a double-click means opening the folder.
  dir_list_->setItemsExpandable(false);
  dir_list_->setExpandsOnDoubleClick(false);
  dir_list_->setIndentation(12);
  // With the width hint ignored, long folder names do not widen the dialog, and the equal column
  // stretches share out the room.
  dir_list_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  dir_list_->setMinimumWidth(160);
  auto* dir_caption = new QLabel(QStringLiteral("ディレクトリ(&D):"), this);
  dir_caption->setBuddy(dir_list_);
  dir_label_ = new PathLabel(this);
  dir_label_->setObjectName(QStringLiteral("DirLabel"));
  grid->addWidget(dir_caption, 2, 0);
  grid->addWidget(dir_label_, 3, 0, 1, 2);
  grid->addWidget(dir_list_, 4, 0, 2, 1);

  // Greyed: the files are there to recognise the folder by, not to be chosen.
  file_list_ = new QListView(this);
  file_list_->setObjectName(QStringLiteral("FileList"));
  // Every row is one line of the same height: the list lays out a million rows by
  // arithmetic instead of measuring each.
  file_list_->setUniformItemSizes(true);
  file_names_ = new FileNameModel(style()->standardIcon(QStyle::SP_FileIcon), file_list_);
  file_list_->setModel(file_names_);
  file_list_->setEnabled(false);
  file_list_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  file_list_->setMinimumWidth(120);
  grid->addWidget(new QLabel(QStringLiteral("ファイル: (*.*)"), this), 2, 1);
  grid->addWidget(file_list_, 4, 1, 2, 1);

  drive_list_ = new QComboBox(this);
  drive_list_->setObjectName(QStringLiteral("DriveList"));
  // Mount points can be long; they must not widen the dialog.
  drive_list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  drive_list_->setMinimumContentsLength(12);
  for (const std::string& root : platform::ChooserRoots()) {
    const QString path = QString::fromStdString(root);
    // The path goes in twice, as the visible text and as the item's data; the code that opens or
    // matches a drive reads the data.
    drive_list_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), path, path);
  }
  auto* drive_caption = new QLabel(QStringLiteral("ドライブ(&V):"), this);
  drive_caption->setBuddy(drive_list_);
  auto* drive_row = new QHBoxLayout;
  drive_row->addWidget(drive_caption);
  drive_row->addWidget(drive_list_, 1);
  grid->addLayout(drive_row, 6, 0);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("CancelButton"));
  // Connected to the override, so that OK and Enter both pass the question about a missing folder
  // before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &TSelectDirDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TSelectDirDlg::reject);
  // A help context of 0 means no help: neither the button nor the F1 shortcut is made.
  if (request_.help_context != 0) {
    buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole)
        ->setObjectName(QStringLiteral("HelpButton"));
    connect(buttons, &QDialogButtonBox::helpRequested, this, &TSelectDirDlg::ShowHelp);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TSelectDirDlg::ShowHelp);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addWidget(buttons);
}

QString TSelectDirDlg::FolderText() const {
  // Without a name box an empty text is passed beside the open folder, and AnswerOnOk works from
  // the request.
  const QString no_name_box;
  return AnswerOnOk(request_, directory_, edit_box_ != nullptr ? edit_box_->text() : no_name_box);
}

bool TSelectDirDlg::OpenFolder(const QString& folder) {
  const std::optional<std::string> opened = OpenChooserFolder(*folders_, NativeName(folder));
  // Returns before directory_ or any control is touched, so the dialog still shows the folder it
  // had.
  if (!opened) return false;
  // The system's own spelling of the folder: absolute, links resolved, "/" for the root.
  directory_ = QFile::decodeName(opened->c_str());
  ShowFolder();
  return true;
}

void TSelectDirDlg::accept() {
  // The question is put only when the request and the answer's text call for it. Answering No
  // returns without closing, with the typed text still in the box for correction.
  if (AsksBeforeClosing(request_, *folders_, NativeName(FolderText())) && !AskToCreate()) return;
  QDialog::accept();
}

void TSelectDirDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first showing centres the dialog; shown again, it keeps the place the user gave it.
  if (centred_) return;
  centred_ = true;
  if (const QScreen* shown_on = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown_on->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TSelectDirDlg::ShowFolder() {
  dir_label_->SetPath(directory_);
  // Opening a folder overwrites whatever was typed, so the name box starts again from the open
  // folder.
  if (edit_box_ != nullptr) {
    edit_box_->setText(directory_);
    edit_box_->selectAll();
  }
  ChooserEntries entries = ListChooserEntries(*folders_, collation_, NativeName(directory_));
  FillFolderList(entries.folders);
  file_names_->SetNames(entries.files);
  SelectDriveOf(directory_);
}

// For "/home/u" holding "a" and "b", the rows are "/", "home" and "u", each nested in the one
// before, then "a" and "b" side by side under "u".
void TSelectDirDlg::FillFolderList(const std::vector<std::string>& folders) {
  dir_list_->clear();
  const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QTreeWidgetItem* parent = nullptr;
  for (const QString& path : FolderAndAncestors(directory_)) {
    auto* item = parent == nullptr ? new QTreeWidgetItem(dir_list_) : new QTreeWidgetItem(parent);
    item->setText(0, NameOf(path));
    item->setIcon(0, open_icon);
    item->setData(0, kPathRole, path);
    parent = item;
  }
  // Here `parent` is the open folder's own row. It is not null, since the chain holds at least the
  // folder itself.
  for (const std::string& utf8_name : folders) {
    const QString name = QString::fromStdString(utf8_name);
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setIcon(0, closed_icon);
    item->setData(0, kPathRole, ChildPath(directory_, name));
  }
  // Comes after the rows are added, since the user cannot unfold them; the open folder is then
  // selected and scrolled to the top.
  dir_list_->expandAll();
  dir_list_->setCurrentItem(parent);
  dir_list_->scrollToItem(parent, QAbstractItemView::PositionAtTop);
}

// The drive of a folder is the mount root that holds it: the longest that is a prefix.
void TSelectDirDlg::SelectDriveOf(const QString& folder) {
  int best = -1;
  qsizetype best_length = -1;
  for (int index = 0; index < drive_list_->count(); ++index) {
    const QString root = drive_list_->itemData(index).toString();
    // The added '/' keeps "/home" from claiming "/homework". The root needs its own test, because
    // "/" with a '/' added would match no ordinary path. For "/home/u" both "/" (length 1) and
    // "/home" (length 5) hold, and the longer wins.
    const bool holds =
        root == QStringLiteral("/") || folder == root || folder.startsWith(root + '/');
    if (holds && root.size() > best_length) {
      best = index;
      best_length = root.size();
    }
  }
  // If no root holds the folder, the index stays -1 and the list shows no drive as chosen.
  drive_list_->setCurrentIndex(best);
}

bool TSelectDirDlg::AskToCreate() {
  QMessageBox question(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                       QString::fromUtf8(kCreateFolderQuestion), QMessageBox::Yes | QMessageBox::No,
                       this);
  question.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
  question.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
  question.setDefaultButton(QMessageBox::Yes);
  // Esc and the close box count as No, so that dismissing the question creates nothing and leaves
  // the chooser open.
  question.setEscapeButton(QMessageBox::No);
  return question.exec() == QMessageBox::Yes;
}

void TSelectDirDlg::ShowHelp() {
  // The help system's answer (an error in brenfold) is raised from an event of its own, so
  // that on its way to the application object it passes no button or shortcut code that
  // would be left half done.
  QCoreApplication::postEvent(this, new QEvent(kHelpEvent));
}

bool TSelectDirDlg::event(QEvent* event) {
  // Runs from the event loop, after the click or F1 that asked for help has been dealt with. Other
  // events go on to QDialog.
  if (event->type() == kHelpEvent) {
    AskForHelp(variant_, request_.help_context);
    return true;
  }
  return QDialog::event(event);
}

}  // namespace brenfold
