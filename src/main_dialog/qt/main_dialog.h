// TForm1, the main window: two folder boxes, the found-files box and "Make Index".
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "indexing/indexing_context.h"
#include "indexing/make_index.h"
#include "main_dialog/make_index_run.h"
#include "main_dialog/window_variant.h"

namespace Ui {
class TForm1;
}

namespace brenfold {

// A plain top-level widget rather than a QDialog, so that Esc closes nothing and no
// button is ever the default one.
//
// Make Index runs on the window's thread. While it runs, the window takes no input but
// stays painted, and its caption tells how far the run has come; its close box ends the
// run (no page is committed) and then the program.
class TForm1 : public QWidget, public IndexWindow, private RunHost {
  Q_OBJECT

 public:
  // The variant decides the caption, the place and how the boxes' texts meet the core;
  // the context runs its core variant.
  TForm1(const WindowVariant& variant, const IndexingContext& context, QWidget* parent = nullptr);
  ~TForm1() override;

  // What the Make Index command does to the window.
  std::string TextFolderText() override;
  std::string OutputFolderText() override;
  void ClearFoundFiles() override;
  void AddFoundFile(std::string_view entry_path) override;
  void ShowMessage(std::string_view message) override;

 public slots:
  void SpeedButton1Click();
  void SpeedButton2Click();
  void Button1Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the run needs of the window.
  void ShowCaption(std::string_view caption) override;
  void StartDroppingInput() override;
  void StopDroppingInput() override;
  void HandlePendingEvents() override;
  void ShowFoundLines(const FoundLinesPiece& piece) override;
  void StopFillingFoundLines() override;
  void CloseWindow() override;
  std::string BoxText(const QString& text) const;
  // Found lines of the core's bytes, '\n' after each but the last, as the box holds them.
  QString BoxLines(std::string_view lines) const;

  std::unique_ptr<Ui::TForm1> ui_;
  const WindowVariant& variant_;
  const IndexingContext& context_;
  // While Memo1 fills: the lines of its last block so far (see AsFewBlocks), whether the
  // box's undo was on before, and the bytes of found lines the run let go since the heap was
  // last given back.
  int lines_in_block_ = 0;
  bool undo_was_enabled_ = false;
  std::size_t bytes_let_go_ = 0;
  MakeIndexRun run_;
};

}  // namespace brenfold
