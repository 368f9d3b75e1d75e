// TForm1, the main window, as a Win32 dialog made from the resource TFORM1: two folder
// boxes, the found-files box Memo1 and "Make Index".
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "indexing/indexing_context.h"
#include "indexing/make_index.h"
#include "main_dialog/make_index_run.h"
#include "main_dialog/win32/dialog_procedure.h"
#include "main_dialog/win32/window_text.h"
#include "main_dialog/window_variant.h"

namespace brenfold {

// Make Index runs on the window's thread. While it runs, the window takes no input but
// stays painted, and its caption tells how far the run has come; its close box ends the
// run (no page is committed) and then the program.
class TForm1 final : public IndexWindow, private RunHost {
 public:
  // The variant decides the caption and the place; the context runs its core variant.
  TForm1(const WindowVariant& variant, const IndexingContext& context);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window and handles its events until it is closed.
  void Run(HINSTANCE instance);

  // What the Make Index command does to the window.
  std::string TextFolderText() override;
  std::string OutputFolderText() override;
  void ClearFoundFiles() override;
  void AddFoundFile(std::string_view entry_path) override;
  void ShowMessage(std::string_view message) override;

  void SpeedButton1Click();
  void SpeedButton2Click();
  void Button1Click();

 private:
  friend INT_PTR CALLBACK DialogProcedure<TForm1>(HWND, UINT, WPARAM, LPARAM);
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnInitDialog();
  void PlaceAsStored();
  // What the run needs of the window. Input is dropped as the pending messages are
  // handled, so there is nothing to start or stop.
  void ShowCaption(std::string_view caption) override;
  void StartDroppingInput() override {}
  void StopDroppingInput() override {}
  void HandlePendingEvents() override;
  void ShowFoundLines(const FoundLinesPiece& piece) override;
  void StopFillingFoundLines() override;
  void CloseWindow() override;
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  const WindowVariant& variant_;
  const IndexingContext& context_;
  WindowText text_;
  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HBITMAP glyph_ = nullptr;
  // While Memo1 fills: whether a line it holds comes before the next, whether the filling
  // replaced its text (its caret goes to the start at the end then), and whether its caret is
  // at its end already.
  bool memo_has_lines_ = false;
  bool memo_replaced_ = false;
  bool memo_caret_at_end_ = false;
  MakeIndexRun run_;
};

}  // namespace brenfold
