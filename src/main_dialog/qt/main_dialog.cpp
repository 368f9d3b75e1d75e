#include "main_dialog/qt/main_dialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "main_dialog/qt/default_error_handling.h"
#include "main_dialog/qt/message_boxes.h"
#include "main_dialog/qt/pictures.h"
#include "main_dialog/qt/select_dir_dlg.h"
#include "platform/code_page.h"
#include "platform/memory.h"
#include "platform/name_text.h"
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

// `in_block` counts the lines of the block being filled, from one piece to the next.
void AsFewBlocks(QString& lines, int& in_block) {
  for (QChar& c : lines) {
    if (c == u'\n' && ++in_block < kLinesPerBlock) {
      c = QChar::LineSeparator;
    } else if (c == u'\n') {
      in_block = 0;
    }
  }
}

// A block the layout has not laid out yet counts as one line, so that the scroll bar,
// which counts lines, would put a block of a hundred lines in the place of one. Each such
// block from `first` on is given the lines it holds; laying it out later counts wrapped
// lines too.
void CountBlockLines(QTextDocument& document, QTextBlock first) {
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    if (!block.isVisible() || block.layout()->lineCount() > 0) continue;
    block.setLineCount(static_cast<int>(block.text().count(QChar::LineSeparator)) + 1);
  }
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  emit layout->documentSizeChanged(layout->documentSize());
}

constexpr std::size_t kBytesToGiveBack = std::size_t{8} << 20;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NativeGesture: return true;
    default: return false;
  }
}

}  // namespace

TForm1::TForm1(const WindowVariant& variant, const IndexingContext& context, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      variant_(variant),
      context_(context),
      run_(variant, context, *this, *this) {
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
  run_.ClearFoundFiles();
  // What the scan's threads held until now, before the copy of the found list grows.
  platform::GiveBackFreedMemory();
}

void TForm1::AddFoundFile(std::string_view entry_path) {
  run_.AddFoundFile(entry_path);
}

void TForm1::ShowMessage(std::string_view message) {
  run_.EndBeforeMessage();
  ShowMessageBox(QString::fromUtf8(message));
}

QString TForm1::BoxLines(std::string_view lines) const {
  const bool narrow = variant_.NarrowTexts();
  if (!narrow && (context_.code_page.is_utf8() || IsValidUtf8(lines))) {
    return QString::fromUtf8(lines.data(), std::ssize(lines));
  }
  // The legacy build's names are code page bytes; a name of brenfold's that is no UTF-8 may
  // be in the locale's own character set, and reads in it (platform/name_text.h).
  QString text;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    const std::string_view line = lines.substr(start, end - start);
    text += QString::fromStdString(
        narrow ? CodePageToUtf8(context_.code_page, line)
               : NameToUtf8(context_.code_page, line, context_.path_rules.separator));
    if (end < lines.size()) text += u'\n';
    start = end + 1;
  }
  return text;
}

void TForm1::ShowFoundLines(const FoundLinesPiece& piece) {
  // The run lets a held megabyte go once the box holds it; eight of them are handed back
  // at a time.
  if (bytes_let_go_ >= kBytesToGiveBack) {
    platform::GiveBackFreedMemory();
    bytes_let_go_ = 0;
  }
  QPlainTextEdit* memo = ui_->Memo1;
  QTextDocument* document = memo->document();
  QTextCursor cursor(document);
  // One change of the document for each piece, which nobody undoes.
  cursor.beginEditBlock();
  if (piece.first) {
    undo_was_enabled_ = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    lines_in_block_ = 0;
    if (piece.replace) {
      cursor.select(QTextCursor::Document);
      cursor.removeSelectedText();
    } else {
      cursor.movePosition(QTextCursor::End);
      if (piece.lines > 0) cursor.insertBlock();
    }
  } else {
    cursor.movePosition(QTextCursor::End);
  }
  const QTextBlock first_block = cursor.block();
  QString text;
  for (const std::string_view run : piece.runs) text += BoxLines(run);
  if (piece.last) text.chop(1);  // the last line ends the text
  AsFewBlocks(text, lines_in_block_);
  cursor.insertText(text);
  cursor.endEditBlock();
  CountBlockLines(*document, first_block);
  // The box shows its first lines while the rest comes.
  if (piece.replace) memo->moveCursor(QTextCursor::Start);
  bytes_let_go_ += piece.bytes;
  if (piece.last) StopFillingFoundLines();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // During a run, the run ends at its next report, and the window closes after it.
  if (!run_.CloseAsked()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application while a run goes on: no click, key or drop reaches
  // any control then, and none waits to be taken afterwards.
  if (run_.running() && IsInput(event->type())) return true;
  return QWidget::eventFilter(watched, event);
}

void TForm1::ShowCaption(std::string_view caption) {
  setWindowTitle(QString::fromUtf8(caption));
}

void TForm1::StartDroppingInput() {
  qApp->installEventFilter(this);
}

void TForm1::StopDroppingInput() {
  qApp->removeEventFilter(this);
}

void TForm1::HandlePendingEvents() {
  QCoreApplication::processEvents();
}

void TForm1::StopFillingFoundLines() {
  ui_->Memo1->document()->setUndoRedoEnabled(undo_was_enabled_);
}

void TForm1::CloseWindow() {
  close();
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
  run_.Button1Click();
}

}  // namespace brenfold
