#include "main_dialog/win32/select_dir_dlg.h"

#include <cstdint>
#include <string>

#include "main_dialog/win32/message_boxes.h"
#include "main_dialog/win32/resource.h"

namespace brenfold {

namespace {

// The names of the system's A or W API, as this front end's strings are.
std::unique_ptr<platform::ChooserFolders> MakeChooserFolders() {
#ifdef UNICODE
  return platform::MakeNativeChooserFolders(platform::NameEncoding::kUtf8);
#else
  return platform::MakeNativeChooserFolders(platform::NameEncoding::kCodePage);
#endif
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
                               const WindowText& text, const platform::PathRules& rules,
                               HWND owner) {
  TSelectDirDlg dialog(request, variant, text, rules);
  TChooserAnswer answer;
  answer.confirmed = dialog.Run(owner);
  if (!answer.confirmed) return answer;
  answer.folder = dialog.FolderText();
  // A relative text is taken against the folder the chooser had open.
  CreateAfterClose(request, variant, *MakeChooserFolders(), text.ToNames(answer.folder));
  return answer;
}

TSelectDirDlg::TSelectDirDlg(const TChooserRequest& request, const WindowVariant& variant,
                             const WindowText& text, const platform::PathRules& rules)
    : request_(request),
      variant_(variant),
      text_(text),
      rules_(rules),
      collation_(Collation::FromEnvironment()),
      folders_(MakeChooserFolders()) {}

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
    folders_->ChangeDirectory(text_.ToNames(text_.FromUtf8(request_.initial_folder)));
  }
  ShowFolder();
  SetFocus(Control(request_.allow_typing ? IDC_NAMEBOX : IDC_DIRLIST));
}

void TSelectDirDlg::OpenFolder(const TString& folder) {
  if (!folders_->ChangeDirectory(text_.ToNames(folder))) {
    MessageBeep(MB_OK);
    return;
  }
  ShowFolder();
}

void TSelectDirDlg::ShowFolder() {
  directory_ = text_.FromNames(folders_->CurrentDirectory());
  // The open folder's subfolders as "[name]", with the path label (which
  // DlgDirList writes in lower case); its files in the greyed list.
  TCHAR pattern[MAX_PATH] = TEXT("*.*");
  DlgDirList(window_, pattern, IDC_DIRLIST, IDC_DIRPATH,
             DDL_DIRECTORY | DDL_EXCLUSIVE | DDL_HIDDEN | DDL_SYSTEM | DDL_READONLY | DDL_ARCHIVE);
  TCHAR file_pattern[MAX_PATH] = TEXT("*.*");
  DlgDirList(window_, file_pattern, IDC_FILELIST, 0,
             DDL_READWRITE | DDL_HIDDEN | DDL_SYSTEM | DDL_READONLY | DDL_ARCHIVE);

  // The subfolders sorted by their names, not by their rows' brackets ("[sub]" before
  // "[sub 2]"); only folders stay in the folder list, "[..]" gives way to the path above.
  HWND list = Control(IDC_DIRLIST);
  std::vector<TString> rows;
  std::vector<std::string> names;
  for (LRESULT index = 0, count = SendMessage(list, LB_GETCOUNT, 0, 0); index < count; ++index) {
    TString row = ListText(list, index);
    const bool folder = row.size() > 2 && row.front() == TEXT('[') && row.back() == TEXT(']');
    if (!folder || row == TEXT("[..]")) continue;
    names.push_back(text_.ToUtf8(row.substr(1, row.size() - 2)));
    rows.push_back(std::move(row));
  }
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  const std::vector<std::string_view> keys(names.begin(), names.end());
  for (const std::uint32_t position : collation_.Order(keys)) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[position].c_str()));
  }
  // Above the subfolders, the path from the drive's root down to the open folder.
  ancestors_.clear();
  const std::vector<ChooserPathRow> path = FolderAndAncestors(rules_, text_.ToNames(directory_));
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    ancestors_.push_back(text_.FromNames(path[depth].folder));
    const TString row = TString(depth * 2, TEXT(' ')) + text_.FromNames(path[depth].name);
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
  if (AsksBeforeClosing(request_, *folders_, text_.ToNames(answer)) &&
      !AskYesNo(window_, text_, kCreateFolderQuestion)) {
    return;  // No: the chooser stays open with the text as it was
  }
  folder_text_ = answer;
  EndDialog(window_, IDOK);
}

}  // namespace brenfold
