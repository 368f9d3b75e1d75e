#include "main_dialog/win32/select_dir_dlg.h"

#include <optional>
#include <string>

#include "main_dialog/win32/message_boxes.h"
#include "main_dialog/win32/resource.h"
#include "platform/win32_text.h"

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

// A name (UTF-8) as a list box's row in the window's strings shows it: brenfold-legacy's
// code page takes it as the system converts a list box's text for the A API, with the
// nearest letter or '?' for what the code page lacks ("émile" becomes "emile").
TString RowText(const std::string& name) {
  const std::wstring wide = platform::Utf8ToWide(name);
#ifdef UNICODE
  return wide;
#else
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
  }
  return text;
#endif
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
      folders_(MakeChooserFolders()),
      listing_(platform::MakeNativeChooserFolders(platform::NameEncoding::kUtf8)) {}

bool TSelectDirDlg::Run(HWND owner) {
  return DialogBoxParam(GetModuleHandle(nullptr), TEXT("TSELECTDIRDLG"), owner,
                        DialogProcedure<TSelectDirDlg>, reinterpret_cast<LPARAM>(this)) == IDOK;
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
  HWND drive_list = Control(IDC_DRIVELIST);
  drives_ = ChooserDrives(platform::ChooserRoots());
  for (const ChooserDrive& drive : drives_) {
    SendMessage(drive_list, CB_ADDSTRING, 0,
                reinterpret_cast<LPARAM>(text_.FromUtf8(drive.row).c_str()));
  }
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
  const std::vector<ChooserPathRow> path = FolderAndAncestors(rules_, text_.ToNames(directory_));
  // The names as the system holds them, whatever the window's strings can hold.
  const std::string listed_folder = listing_->CurrentDirectory();
  ChooserListRows lists;
  if (!listed_folder.empty()) {
    const ShownName shown_name = [this](const std::string& name) {
      return text_.ToUtf8(RowText(name));
    };
    lists = ListChooserRows(*listing_, collation_,
                            listed_folder.ends_with('\\') ? listed_folder : listed_folder + '\\',
                            path.size() > 1, shown_name);
  }
  // The path label in lower case, as the directory list boxes write it; it stays as it
  // was when the folder cannot be listed.
  if (lists.listed) {
    std::wstring label = platform::Utf8ToWide(listed_folder);
    CharLowerBuffW(label.data(), static_cast<DWORD>(label.size()));
    SetWindowTextW(Control(IDC_DIRPATH), label.c_str());
  }

  // The subfolders as "[name]"; above them, the path from the drive's root down to the
  // open folder.
  HWND list = Control(IDC_DIRLIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  subfolder_rows_.clear();
  for (const std::string& name : lists.folders) {
    subfolder_rows_.push_back(TEXT("[") + RowText(name) + TEXT("]"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(subfolder_rows_.back().c_str()));
  }
  ancestors_.clear();
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    ancestors_.push_back(text_.FromNames(path[depth].folder));
    const TString row = TString(depth * 2, TEXT(' ')) + text_.FromNames(path[depth].name);
    SendMessage(list, LB_INSERTSTRING, depth, reinterpret_cast<LPARAM>(row.c_str()));
  }
  SendMessage(list, LB_SETCURSEL, ancestors_.size() - 1, 0);

  // The files, greyed, under their whole names, in the order made above: LB_INSERTSTRING
  // leaves them there, where LB_ADDSTRING would sort them again (LBS_SORT).
  HWND files = Control(IDC_FILELIST);
  SendMessageW(files, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : lists.files) {
    const std::wstring row = platform::Utf8ToWide(name);
    SendMessageW(files, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(row.c_str()));
  }

  if (request_.allow_typing) {
    SetWindowText(Control(IDC_NAMEBOX), directory_.c_str());
    SendMessage(Control(IDC_NAMEBOX), EM_SETSEL, 0, -1);
  }
  SelectCurrentDrive();
}

void TSelectDirDlg::OpenListedFolder() {
  const LRESULT index = SendMessage(Control(IDC_DIRLIST), LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  const auto row = static_cast<std::size_t>(index);
  if (row < ancestors_.size()) {
    OpenFolder(ancestors_[row]);
    return;
  }
  if (row - ancestors_.size() >= subfolder_rows_.size()) return;
  if (const std::optional<TString> folder =
          ChosenFolder(subfolder_rows_[row - ancestors_.size()])) {
    OpenFolder(*folder);
  }
}

// Another drive opens at that drive's current directory.
void TSelectDirDlg::OpenChosenDrive() {
  const LRESULT index = SendMessage(Control(IDC_DRIVELIST), CB_GETCURSEL, 0, 0);
  const TString drive = index >= 0 && static_cast<std::size_t>(index) < drives_.size()
                            ? text_.FromUtf8(drives_[static_cast<std::size_t>(index)].folder)
                            : TString();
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
