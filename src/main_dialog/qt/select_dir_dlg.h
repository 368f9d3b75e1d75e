// The folder chooser behind the main window's two picture buttons: a modal dialog that
// walks the folder tree, makes every folder it opens the process's current directory at
// once, and in its output form lets the user type a folder that need not exist yet.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "indexing/collation.h"
#include "main_dialog/folder_chooser.h"
#include "main_dialog/window_variant.h"

class QComboBox;
class QLineEdit;
class QListView;

namespace brenfold {

class FileNameModel;
class FolderTree;
class PathLabel;

using TChooserAnswer = BasicChooserAnswer<QString>;

// Runs the chooser modally, then creates what the request says (CreatesAfterClose), with
// every missing folder above it.
TChooserAnswer SelectDirectory(const TChooserRequest& request, const WindowVariant& variant,
                               QWidget* parent);

class TSelectDirDlg : public QDialog {
  Q_OBJECT

 public:
  TSelectDirDlg(const TChooserRequest& request, const WindowVariant& variant,
                QWidget* parent = nullptr);

  // The open folder, as the system reports the current directory ("/" for the root).
  const QString& Directory() const { return directory_; }
  // The answer's text: the name box exactly as typed, or else the open folder.
  QString FolderText() const;
  // Makes `folder` the current directory and shows it; false, changing nothing, when it
  // cannot be entered.
  bool OpenFolder(const QString& folder);

  void accept() override;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Makes the controls and their layout; the name box only when typing is allowed, the
  // Help button only when there is help to ask for.
  void LayOutControls();
  void ShowFolder();
  void FillFolderList(const std::vector<std::string>& folders);
  void SelectDriveOf(const QString& folder);
  bool AskToCreate();
  void ShowHelp();

  TChooserRequest request_;
  const WindowVariant& variant_;
  Collation collation_;
  std::unique_ptr<platform::ChooserFolders> folders_ = platform::MakeNativeChooserFolders();
  QString directory_;
  bool centred_ = false;

  QLineEdit* edit_box_ = nullptr;  // only when typing is allowed
  PathLabel* dir_label_ = nullptr;
  FolderTree* dir_list_ = nullptr;
  QListView* file_list_ = nullptr;
  FileNameModel* file_names_ = nullptr;  // the open folder's files, greyed
  QComboBox* drive_list_ = nullptr;
};

}  // namespace brenfold
