#include "main_dialog/win32/select_dir_dlg.h"

#include <shlobj.h>

#include "main_dialog/win32/message_boxes.h"
#include "main_dialog/win32/resource.h"

namespace brenfold {

namespace {

TString CurrentDirectory() {
  TString folder(MAX_PATH, TEXT('\0'));
  DWORD length = GetCurrentDirectory(static_cast<DWORD>(folder.size()), folder.data());
  if (length >= folder.size()) {
    folder.resize(length);
    length = GetCurrentDirectory(static_cast<DWORD>(folder.size()), folder.data());
  }
  folder.resize(length);
  return folder;
}

bool IsExistingFolder(const TString& text) {
  const DWORD attributes = GetFileAttributes(text.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\docs\old" -> "C:\", "C:\docs", "C:\docs\old". Folder names end at backslashes found
// character by character, so that a double-byte character's second byte is never one.
std::vector<TString> FolderAndAncestors(const TString& folder) {
  std::vector<TString> chain;
  std::size_t pos = 0;
  while (pos < folder.size()) {
    const TCHAR* here = folder.c_str() + pos;
    if (*here == TEXT('\\') && pos > 0) {
      // A drive's root keeps its backslash; any other folder is named without.
      chain.push_back(folder.substr(0, folder[pos - 1] == TEXT(':') ? pos + 1 : pos));
    }
    pos = static_cast<std::size_t>(CharNext(here) - folder.c_str());
  }
  if (chain.empty() || chain.back() != folder) chain.push_back(folder);
  return chain;
}

TString NameOf(const TString& path) {
  if (!path.empty() && path.back() == TEXT('\\')) return path;  // a drive's root
  const std::size_t last = path.find_last_of(TEXT('\\'));
  return last == TString::npos ? path : path.substr(last + 1);
}

TString ListText(HWND list, LRESULT index) {
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  TString text(static_cast<std::size_t>(length) + 1, TEXT('\0'));
  text.resize(static_cast<std::size_t>(
      SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

}  // namespace

TChooserAnswer SelectDirectory(const TChooserRequest& request, const WindowVariant& variant,
                               const WindowText& text, HWND owner) {
  TSelectDirDlg dialog(request, variant, text);
  TChooserAnswer answer;
  answer.confirmed = dialog.Run(owner);
  if (!answer.confirmed) return answer;
  answer.folder = dialog.FolderText();
  if (CreatesAfterClose(request, variant, answer.folder.empty())) {
    // SHCreateDirectoryEx takes full paths only; a relative text is taken against the
    // folder the chooser had open. No window: a failure shows no box of its own.
    TString full(MAX_PATH, TEXT('\0'));
    const DWORD length = GetFullPathName(answer.folder.c_str(), static_cast<DWORD>(full.size()),
                                         full.data(), nullptr);
    if (length > 0 && length < full.size()) {
      full.resize(length);
      SHCreateDirectoryEx(nullptr, full.c_str(), nullptr);
    }
  }
  return answer;
}

TSelectDirDlg::TSelectDirDlg(const TChooserRequest& request, const WindowVariant& variant,
                             const WindowText& text)
    : request_(request), variant_(variant), text_(text) {}

bool TSelectDirDlg::Run(HWND owner) {
  return DialogBoxParam(GetModuleHandle(nullptr), TEXT("TSELECTDIRDLG"), owner, DialogProc,
                        reinterpret_cast<LPARAM>(this)) == IDOK;
}

INT_PTR CALLBACK TSelectDirDlg::DialogProc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(window, DWLP_USER, lparam);
    reinterpret_cast<TSelectDirDlg*>(lparam)->window_ = window;
  }
  auto* dialog = reinterpret_cast<TSelectDirDlg*>(GetWindowLongPtr(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;
  INT_PTR result = FALSE;
  // Errors (the missing help) show over the chooser, which stays open.
  RunHandler(window, dialog->text_, [&] { result = dialog->OnMessage(message, wparam, lparam); });
  return result;
}

INT_PTR TSelectDirDlg::OnMessage(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(); return FALSE;  // the focus is set
    case WM_HELP:                                      // F1
      AskForHelp(variant_, request_.help_context);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: OnOk(); return TRUE;
        case IDCANCEL: EndDialog(window_, IDCANCEL); return TRUE;
        case IDHELP: AskForHelp(variant_, request_.help_context); return TRUE;
        case IDC_DIRLIST:
          if (HIWORD(wparam) == LBN_DBLCLK) OpenListedFolder();
          return TRUE;
        case IDC_DRIVELIST:
          if (HIWORD(wparam) == CBN_SELENDOK) OpenChosenDrive();
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

void TSelectDirDlg::OnInitDialog() {
  SetWindowText(window_, text_.FromUtf8(kChooserCaption).c_str());
  if (!request_.allow_typing) {
    for (const int id : {IDC_NAMECAPTION, IDC_NAMEBOX}) {
      ShowWindow(Control(id), SW_HIDE);
      EnableWindow(Control(id), FALSE);
    }
  }
  if (request_.help_context == 0) {
    ShowWindow(Control(IDHELP), SW_HIDE);
    EnableWindow(Control(IDHELP), FALSE);
  }
  SendMessage(Control(IDC_NAMEBOX), EM_SETLIMITTEXT, 0, 0);
  // The drives, then the current directory; an initial folder is opened like any other.
  TCHAR pattern[MAX_PATH] = TEXT("*.*");
  DlgDirListComboBox(window_, pattern, IDC_DRIVELIST, 0, DDL_DRIVES | DDL_EXCLUSIVE);
  if (!request_.initial_folder.empty()) {
    SetCurrentDirectory(text_.FromUtf8(request_.initial_folder).c_str());
  }
  ShowFolder();
  SetFocus(Control(request_.allow_typing ? IDC_NAMEBOX : IDC_DIRLIST));
}

void TSelectDirDlg::OpenFolder(const TString& folder) {
  if (!SetCurrentDirectory(folder.c_str())) {
    MessageBeep(MB_OK);
    return;
  }
  ShowFolder();
}

void TSelectDirDlg::ShowFolder() {
  directory_ = CurrentDirectory();
  // The open folder's subfolders in name order as "[name]", with the path label (which
  // DlgDirList writes in lower case); its files in the greyed list.
  TCHAR pattern[MAX_PATH] = TEXT("*.*");
  DlgDirList(window_, pattern, IDC_DIRLIST, IDC_DIRPATH,
             DDL_DIRECTORY | DDL_EXCLUSIVE | DDL_HIDDEN | DDL_SYSTEM | DDL_READONLY | DDL_ARCHIVE);
  TCHAR file_pattern[MAX_PATH] = TEXT("*.*");
  DlgDirList(window_, file_pattern, IDC_FILELIST, 0,
             DDL_READWRITE | DDL_HIDDEN | DDL_SYSTEM | DDL_READONLY | DDL_ARCHIVE);

  // Above the subfolders, the path from the drive's root down to the open folder, in place
  // of "[..]"; only folders stay in the folder list.
  HWND list = Control(IDC_DIRLIST);
  for (LRESULT index = SendMessage(list, LB_GETCOUNT, 0, 0) - 1; index >= 0; --index) {
    const TString row = ListText(list, index);
    const bool folder = row.size() > 2 && row.front() == TEXT('[') && row.back() == TEXT(']');
    if (!folder || row == TEXT("[..]")) SendMessage(list, LB_DELETESTRING, index, 0);
  }
  ancestors_ = FolderAndAncestors(directory_);
  for (std::size_t depth = 0; depth < ancestors_.size(); ++depth) {
    const TString row = TString(depth * 2, TEXT(' ')) + NameOf(ancestors_[depth]);
    SendMessage(list, LB_INSERTSTRING, depth, reinterpret_cast<LPARAM>(row.c_str()));
  }
  SendMessage(list, LB_SETCURSEL, ancestors_.size() - 1, 0);

  if (request_.allow_typing) {
    SetWindowText(Control(IDC_NAMEBOX), directory_.c_str());
    SendMessage(Control(IDC_NAMEBOX), EM_SETSEL, 0, -1);
  }
  SelectCurrentDrive();
}

void TSelectDirDlg::OpenListedFolder() {
  const LRESULT index = SendMessage(Control(IDC_DIRLIST), LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  if (static_cast<std::size_t>(index) < ancestors_.size()) {
    OpenFolder(ancestors_[static_cast<std::size_t>(index)]);
    return;
  }
  TCHAR chosen[MAX_PATH] = {};
  if (DlgDirSelectEx(window_, chosen, MAX_PATH, IDC_DIRLIST)) OpenFolder(chosen);
}

// Another drive opens at that drive's current directory.
void TSelectDirDlg::OpenChosenDrive() {
  TCHAR drive[MAX_PATH] = {};
  DlgDirSelectComboBoxEx(window_, drive, MAX_PATH, IDC_DRIVELIST);
  const TString before = directory_;
  OpenFolder(drive);
  if (directory_ == before) SelectCurrentDrive();
}

void TSelectDirDlg::SelectCurrentDrive() {
  HWND drives = Control(IDC_DRIVELIST);
  if (directory_.size() < 2 || directory_[1] != TEXT(':')) {
    SendMessage(drives, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  TCHAR letter = directory_[0];
  if (letter >= TEXT('A') && letter <= TEXT('Z'))
    letter = static_cast<TCHAR>(letter - TEXT('A') + TEXT('a'));
  const TCHAR row[] = {TEXT('['), TEXT('-'), letter, TEXT('-'), TEXT(']'), TEXT('\0')};
  SendMessage(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row));
}

void TSelectDirDlg::OnOk() {
  const TString name_box = request_.allow_typing ? WindowTextOf(Control(IDC_NAMEBOX)) : TString();
  const TString answer = AnswerOnOk(request_, directory_, name_box);
  // A relative text is taken against the current directory: the folder open here.
  if (AsksBeforeClosing(request_, IsExistingFolder(answer)) &&
      !AskYesNo(window_, text_, kCreateFolderQuestion)) {
    return;  // No: the chooser stays open with the text as it was
  }
  folder_text_ = answer;
  EndDialog(window_, IDOK);
}

}  // namespace brenfold
