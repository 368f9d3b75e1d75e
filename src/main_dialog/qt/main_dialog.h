// TForm1, the main window: two folder boxes, the found-files box and "Make Index".
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "indexing/indexing_context.h"
#include "indexing/make_index.h"
#include "main_dialog/window_variant.h"

namespace Ui {
class TForm1;
}

namespace brenfold {

// A plain top-level widget rather than a QDialog, so that Esc closes nothing and no
// button is ever the default one.
class TForm1 : public QWidget, public IndexWindow {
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

 private:
  // Found lines wait here and reach Memo1 in one step (before a message shows and when
  // the command ends): line-by-line appends would dominate a run of 200,000 files.
  void ShowFoundFiles();
  std::string BoxText(const QString& text) const;

  std::unique_ptr<Ui::TForm1> ui_;
  const WindowVariant& variant_;
  const IndexingContext& context_;
  bool clear_found_files_ = false;
  std::string found_files_;  // UTF-8, one line per entry, each ending in '\n'
};

}  // namespace brenfold
