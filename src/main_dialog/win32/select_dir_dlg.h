// The folder chooser behind the main window's two picture buttons, as a Win32 dialog made
// from the resource TSELECTDIRDLG, its lists in the form of the system's directory list
// boxes (directory_list.h), filled from the chooser's listing. Every folder it opens
// becomes the process's current directory at once; the open folder is what
// GetCurrentDirectory reports.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "indexing/collation.h"
#include "main_dialog/directory_list.h"
#include "main_dialog/folder_chooser.h"
#include "main_dialog/win32/dialog_procedure.h"
#include "main_dialog/win32/window_text.h"
#include "main_dialog/window_variant.h"
#include "platform/path_rules.h"

namespace brenfold {

using TChooserAnswer = BasicChooserAnswer<TString>;

// Runs the chooser modally over `owner`, with paths searched under `rules` (the core's,
// which know a double-byte code page's lead bytes), then creates what the request says
// (CreatesAfterClose), with every missing folder above it (SHCreateDirectoryEx).
TChooserAnswer SelectDirectory(const TChooserRequest& request, const WindowVariant& variant,
                               const WindowText& text, const platform::PathRules& rules,
                               HWND owner);

class TSelectDirDlg {
 public:
  TSelectDirDlg(const TChooserRequest& request, const WindowVariant& variant,
                const WindowText& text, const platform::PathRules& rules);

  // Confirmed or not; when confirmed, FolderText() is the answer.
  bool Run(HWND owner);
  const TString& FolderText() const { return folder_text_; }

 private:
  friend INT_PTR CALLBACK DialogProcedure<TSelectDirDlg>(HWND, UINT, WPARAM, LPARAM);
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnInitDialog();
  // Makes `folder` the current directory and shows it; beeps, changing nothing, when it
  // cannot be entered.
  void OpenFolder(const TString& folder);
  void ShowFolder();
  void OpenListedFolder();
  void OpenChosenDrive();
  void SelectCurrentDrive();
  void OnOk();
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  const TChooserRequest& request_;
  const WindowVariant& variant_;
  const WindowText& text_;
  const platform::PathRules& rules_;
  Collation collation_;  // the folder list's order
  std::unique_ptr<platform::ChooserFolders> folders_;
  // Lists the open folder under its names as the system holds them (UTF-8), which the
  // file list and the path label show whole in brenfold-legacy too.
  std::unique_ptr<platform::ChooserFolders> listing_;
  HWND window_ = nullptr;
  TString directory_;               // the open folder
  std::vector<TString> ancestors_;  // the folder list's first rows: root down to the open folder
  std::vector<TString> subfolder_rows_;  // the folder list's rows below them, "[name]"
  std::vector<ChooserDrive> drives_;     // the drive box's rows
  TString folder_text_;
};

}  // namespace brenfold
