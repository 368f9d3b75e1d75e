#include "main_dialog/qt/main_dialog.h"

#include <QFont>
#include <QLabel>

#include "indexing/code_page.h"
#include "main_dialog/make_index_button.h"
#include "main_dialog/qt/default_error_handling.h"
#include "main_dialog/qt/message_boxes.h"
#include "main_dialog/qt/pictures.h"
#include "main_dialog/qt/select_dir_dlg.h"
#include "ui_main_dialog.h"

namespace brenfold {

namespace {

// 12 pixels whatever the screen's density; IPAPGothic has close metrics where ＭＳ Ｐゴシック
// is missing, and fontconfig falls back to the system's font after that.
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(12);
  return font;
}

// The text document makes a block for every paragraph, and 200,000 blocks take it half a
// second. Inside a block of a hundred lines, U+2028 breaks the lines just as well: they
// show and wrap the same, and toPlainText() and copying give '\n' for it.
constexpr int kLinesPerBlock = 100;

QString AsFewBlocks(QString lines) {
  int in_block = 0;
  for (QChar& c : lines) {
    if (c == u'\n' && ++in_block < kLinesPerBlock) {
      c = QChar::LineSeparator;
    } else if (c == u'\n') {
      in_block = 0;
    }
  }
  return lines;
}

}  // namespace

TForm1::TForm1(const WindowVariant& variant, const IndexingContext& context, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()), variant_(variant), context_(context) {
  ui_->setupUi(this);
  // A fixed dialog frame: caption and close box only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(variant_.caption));
  setFont(WindowFont());
  // The labels size themselves to their text from their stored place, so that a fallback
  // face a little wider than ＭＳ Ｐゴシック never cuts a caption short.
  for (QLabel* label : {ui_->Label1, ui_->Label2}) {
    label->resize(label->size().expandedTo(label->sizeHint()));
  }
  setWindowIcon(MainIcon());
  ui_->SpeedButton1->setIcon(FolderGlyph());
  ui_->SpeedButton2->setIcon(FolderGlyph());
  if (variant_.fixed_place) move(variant_.fixed_place->left, variant_.fixed_place->top);

  ConnectHandler(ui_->SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
  ConnectHandler(ui_->SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
  ConnectHandler(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  ui_->InputFolderEdit->setFocus();
}

TForm1::~TForm1() = default;

std::string TForm1::BoxText(const QString& text) const {
  const QByteArray utf8 = text.toUtf8();
  const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // The legacy build holds its boxes in the narrow code page.
  if (variant_.NarrowTexts()) return Utf8ToCodePage(context_.code_page, bytes);
  return std::string(bytes);
}

std::string TForm1::TextFolderText() {
  return BoxText(ui_->InputFolderEdit->text());
}

std::string TForm1::OutputFolderText() {
  return BoxText(ui_->OutputFolderEdit->text());
}

void TForm1::ClearFoundFiles() {
  clear_found_files_ = true;
  found_files_.clear();
}

void TForm1::AddFoundFile(std::string_view entry_path) {
  if (variant_.NarrowTexts()) {
    found_files_.append(CodePageToUtf8(context_.code_page, entry_path));
  } else {
    found_files_.append(entry_path);
  }
  found_files_.push_back('\n');
}

void TForm1::ShowMessage(std::string_view message) {
  ShowFoundFiles();
  ShowMessageBox(QString::fromUtf8(message));
}

void TForm1::ShowFoundFiles() {
  if (!clear_found_files_ && found_files_.empty()) return;
  if (!found_files_.empty()) found_files_.pop_back();
  const QString lines = AsFewBlocks(QString::fromUtf8(found_files_));
  if (clear_found_files_) {
    ui_->Memo1->setPlainText(lines);
  } else {
    ui_->Memo1->appendPlainText(lines);
  }
  clear_found_files_ = false;
  found_files_.clear();
  found_files_.shrink_to_fit();
}

void TForm1::SpeedButton1Click() {
  const TChooserAnswer answer = SelectDirectory(TextFolderRequest(), variant_, this);
  if (answer.confirmed) ui_->InputFolderEdit->setText(answer.folder);
}

// An empty name box confirmed throws before anything is answered, so the box keeps its text.
void TForm1::SpeedButton2Click() {
  const TChooserAnswer answer = SelectDirectory(OutputFolderRequest(), variant_, this);
  if (answer.confirmed) ui_->OutputFolderEdit->setText(answer.folder);
}

void TForm1::Button1Click() {
  RunMakeIndexThenShow(context_, *this, [this] { ShowFoundFiles(); });
}

}  // namespace brenfold
