#include "main_dialog/win32/main_dialog.h"

#include <string>

#include "main_dialog/win32/application.h"
#include "main_dialog/win32/controls.h"
#include "main_dialog/win32/dialog_template.h"
#include "main_dialog/win32/message_boxes.h"
#include "main_dialog/win32/resource.h"
#include "main_dialog/win32/select_dir_dlg.h"

namespace brenfold {

namespace {

// 12 pixels whatever the screen's density, in the Shift-JIS character set. The face is
// named in UTF-16 in both builds: the ANSI code page may not hold it.
HFONT WindowFont() {
  return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
}

// A label keeps its place and grows to its text when the face is wider than the one its
// place was measured in.
void FitLabel(HWND label, HFONT font) {
  const TString text = WindowTextOf(label);
  HDC dc = GetDC(label);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  RECT place;
  GetWindowRect(label, &place);
  const int width = place.right - place.left;
  if (extent.cx > width) {
    SetWindowPos(label, nullptr, 0, 0, extent.cx, place.bottom - place.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Clicks and keys, which a window that runs Make Index takes none of. The close box and
// Alt+F4 stay: they end the run.
bool IsInput(const MSG& message) {
  const UINT id = message.message;
  if (id == WM_SYSKEYDOWN && message.wParam == VK_F4) return false;
  if (id >= WM_KEYFIRST && id <= WM_KEYLAST) return true;
  if (id >= WM_MOUSEFIRST && id <= WM_MOUSELAST) return true;
  if ((id == WM_NCLBUTTONDOWN || id == WM_NCLBUTTONUP) && message.wParam == HTCLOSE) return false;
  return (id >= WM_NCMOUSEMOVE && id <= WM_NCXBUTTONDBLCLK) || id == WM_CONTEXTMENU ||
         id == WM_DROPFILES || id == BM_CLICK;
}

}  // namespace

TForm1::TForm1(const WindowVariant& variant, const IndexingContext& context)
    : variant_(variant),
      context_(context),
      text_(context.code_page),
      run_(variant, context, *this, *this) {}

TForm1::~TForm1() {
  if (font_ != nullptr) DeleteObject(font_);
  if (glyph_ != nullptr) DeleteObject(glyph_);
}

void TForm1::Run(HINSTANCE instance) {
  instance_ = instance;
  // The taskbar entry is the application's, with its title and icon; the window has none.
  const TApplication application(instance, ApplicationTitle(text_));
  DialogBoxParam(instance, TEXT("TFORM1"), application.Handle(), DialogProcedure<TForm1>,
                 reinterpret_cast<LPARAM>(this));
}

INT_PTR TForm1::OnMessage(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;  // the focus goes to the first control in tab order, InputFolderEdit
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (run_.running()) return TRUE;  // a click that reached a button anyway (BM_CLICK)
      switch (LOWORD(wparam)) {
        case IDC_SPEEDBUTTON1: SpeedButton1Click(); break;
        case IDC_SPEEDBUTTON2: SpeedButton2Click(); break;
        case IDC_BUTTON1: Button1Click(); break;
        default: break;  // IDOK and IDCANCEL, which Enter and Esc send: no default button
      }
      return TRUE;
    case WM_HELP: return TRUE;  // F1 does nothing in the main window
    case WM_CLOSE:
      // The close box, Alt+F4 and Close in the window menu end the program at once; during
      // a run, once the run has ended.
      if (run_.CloseAsked()) EndDialog(window_, 0);
      return TRUE;
    default: return FALSE;
  }
}

void TForm1::OnInitDialog() {
  SetWindowText(window_, text_.FromUtf8(variant_.caption).c_str());
  font_ = WindowFont();
  SendMessage(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  PlaceAsStored();
  FitLabel(Control(IDC_LABEL1), font_);
  FitLabel(Control(IDC_LABEL2), font_);

  // The window is given no icon: a dialog frame without one shows none in its title bar.
  // The taskbar and the task switcher show the application's (TApplication).
  // A dialog frame's window menu: Move and Close.
  HMENU menu = GetSystemMenu(window_, FALSE);
  for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    DeleteMenu(menu, command, MF_BYCOMMAND);
  }

  // The glyph's bottom-left colour, the first pixel of the bitmap, becomes the button face.
  glyph_ = static_cast<HBITMAP>(LoadImage(instance_, TEXT("FOLDERGLYPH"), IMAGE_BITMAP, 0, 0,
                                          LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS));
  for (const int id : {IDC_SPEEDBUTTON1, IDC_SPEEDBUTTON2}) {
    SendMessage(Control(id), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph_));
    MakePictureButton(Control(id));
  }
  KeepFromEnter(Control(IDC_BUTTON1));
  KeepFromEscape(Control(IDC_MEMO1));
  // The boxes take texts of any length.
  for (const int id : {IDC_INPUTFOLDEREDIT, IDC_OUTPUTFOLDEREDIT, IDC_MEMO1}) {
    SendMessage(Control(id), EM_SETLIMITTEXT, 0, 0);
  }
}

void TForm1::PlaceAsStored() {
  const std::optional<StoredDialog> stored = ReadStoredDialog(instance_, TEXT("TFORM1"));
  if (!stored) throw std::runtime_error("TFORM1 is missing from the resources");
  for (const StoredControl& control : stored->controls) {
    SetWindowPos(Control(control.id), nullptr, control.place.left, control.place.top,
                 control.place.right - control.place.left, control.place.bottom - control.place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT frame{0, 0, stored->client.cx, stored->client.cy};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtr(window_, GWL_EXSTYLE)));
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int left = 0;
  int top = 0;
  if (variant_.fixed_place) {
    left = variant_.fixed_place->left;
    top = variant_.fixed_place->top;
  } else {
    flags |= SWP_NOMOVE;
  }
  SetWindowPos(window_, nullptr, left, top, frame.right - frame.left, frame.bottom - frame.top,
               flags);
}

std::string TForm1::TextFolderText() {
  return text_.ToNames(WindowTextOf(Control(IDC_INPUTFOLDEREDIT)));
}

std::string TForm1::OutputFolderText() {
  return text_.ToNames(WindowTextOf(Control(IDC_OUTPUTFOLDEREDIT)));
}

void TForm1::ClearFoundFiles() {
  run_.ClearFoundFiles();
}

void TForm1::AddFoundFile(std::string_view entry_path) {
  run_.AddFoundFile(entry_path);
}

void TForm1::ShowMessage(std::string_view message) {
  run_.EndBeforeMessage();
  ShowMessageBox(window_, text_, message);
}

void TForm1::ShowFoundLines(const FoundLinesPiece& piece) {
  HWND memo = Control(IDC_MEMO1);
  if (piece.first && !piece.replace) {
    memo_has_lines_ = GetWindowTextLength(memo) > 0;  // the new lines follow the box's own
  }
  TString text;
  bool first_line = true;
  for (const std::string_view run : piece.runs) {
    for (std::size_t start = 0; start < run.size(); first_line = false) {
      const std::size_t end = run.find('\n', start);
      if (memo_has_lines_ || !first_line) text += TEXT("\r\n");
      text += text_.FromNames(run.substr(start, end - start));
      start = end + 1;
    }
  }
  if (piece.replace) {
    SetWindowText(memo, text.c_str());  // its caret at the start, its first line on top
    memo_replaced_ = true;
    memo_caret_at_end_ = false;
  } else if (piece.lines > 0) {
    // Each piece goes in at the end, where the caret stays while the box fills; the
    // insertion scrolls to it, and the box goes back to the lines it showed.
    if (!memo_caret_at_end_) {
      const LRESULT end = GetWindowTextLength(memo);
      SendMessage(memo, EM_SETSEL, end, end);
      memo_caret_at_end_ = true;
    }
    const LRESULT first_shown = SendMessage(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessage(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(memo, EM_LINESCROLL, 0,
                first_shown - SendMessage(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
  }
  memo_has_lines_ = memo_has_lines_ || piece.lines > 0;
  if (!piece.last) return;
  // Filled: as one SetWindowText would have left it.
  if (memo_replaced_) SendMessage(memo, EM_SETSEL, 0, 0);
  StopFillingFoundLines();
}

void TForm1::SpeedButton1Click() {
  const TChooserAnswer answer =
      SelectDirectory(TextFolderRequest(), variant_, text_, context_.path_rules, window_);
  if (answer.confirmed) SetWindowText(Control(IDC_INPUTFOLDEREDIT), answer.folder.c_str());
}

// An empty name box confirmed throws before anything is answered, so the box keeps its text.
void TForm1::SpeedButton2Click() {
  const TChooserAnswer answer =
      SelectDirectory(OutputFolderRequest(), variant_, text_, context_.path_rules, window_);
  if (answer.confirmed) SetWindowText(Control(IDC_OUTPUTFOLDEREDIT), answer.folder.c_str());
}

void TForm1::ShowCaption(std::string_view caption) {
  SetWindowText(window_, text_.FromUtf8(caption).c_str());
}

void TForm1::HandlePendingEvents() {
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsInput(message)) continue;  // dropped, not kept for after the run
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

void TForm1::StopFillingFoundLines() {
  memo_has_lines_ = false;
  memo_replaced_ = false;
  memo_caret_at_end_ = false;
}

void TForm1::CloseWindow() {
  EndDialog(window_, 0);
}

void TForm1::Button1Click() {
  run_.Button1Click();
}

}  // namespace brenfold
