// The window as its form describes it: controls, places, texts, tab order, focus, frame
// and look, in both variants.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include "window_fixture.h"

namespace brenfold::testing {
namespace {

// What one control must look like. The class name is compared exactly, so a control whose class is
// a subclass with its own meta-object would not match. The geometry is in the form's own
// coordinates.
struct ControlRow {
  const char* name;
  const char* class_name;
  QRect geometry;
  const char* text;
};

TEST(Form, ControlsArePlacedAndLabelledAsTheFormSays) {
  WindowUnderTest window(kBrenfoldWindow);
  const ControlRow rows[] = {
      {"Label1", "QLabel", {16, 16, 56, 12}, "Text folder"},
      {"Label2", "QLabel", {16, 64, 96, 12}, "Index output folder"},
      {"SpeedButton1", "QToolButton", {296, 32, 41, 22}, ""},
      {"SpeedButton2", "QToolButton", {296, 80, 41, 22}, ""},
      {"InputFolderEdit", "QLineEdit", {16, 32, 281, 20}, ""},
      {"OutputFolderEdit", "QLineEdit", {16, 80, 281, 20}, ""},
      {"Memo1", "QPlainTextEdit", {16, 120, 425, 161}, "Found files."},
      {"Button1", "QPushButton", {352, 80, 91, 25}, "Make Index"},
  };
  // Qt keeps children in the order they were added, so the table above is also the expected
  // creation order. Children that are not widgets are skipped, and widgets inside a control, such
  // as the memo's viewport, are not direct children.
  QStringList creation_order;
  for (QObject* child : window.form().children()) {
    if (child->isWidgetType()) creation_order << child->objectName();
  }
  QStringList expected_order;
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.name);
    expected_order << QString::fromLatin1(row.name);
    auto* control = window.form().findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), row.class_name);
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A label keeps its place and grows to its text when the face is wider.
      text = label->text();
      EXPECT_EQ(control->pos(), row.geometry.topLeft());
      // Width and height are compared separately: for a hint of 70x14, Label1's 56x12 becomes
      // 70x14, while a hint of 50x12 leaves it at 56x12.
      EXPECT_EQ(control->size(), row.geometry.size().expandedTo(label->sizeHint()));
      EXPECT_GE(control->width(), label->fontMetrics().horizontalAdvance(text));
    } else {
      EXPECT_EQ(control->geometry(), row.geometry);
    }
    // A label has set the text already and passes through these casts untouched. The picture
    // buttons are abstract buttons too, so they must have an empty text.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) text = memo->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    EXPECT_EQ(text, QString::fromUtf8(row.text));
  }
  // Comparing the whole list also catches a widget on the form that the table does not name.
  EXPECT_EQ(creation_order, expected_order);
}

TEST(Form, FocusStartsInTheTextFolderAndTabWalksTheFourControls) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  // The loop sends its keys to the focused widget, so it cannot start without one.
  ASSERT_EQ(QApplication::focusWidget(), window.InputFolderEdit());
  // The last step wraps round to the first box. Leaving Memo1 needs its Tab to change focus, since
  // a plain text edit inserts a tab character by default.
  for (QWidget* next : std::initializer_list<QWidget*>{
           window.OutputFolderEdit(), window.Memo1(), window.Button1(), window.InputFolderEdit()}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  EXPECT_EQ(window.SpeedButton1()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(window.SpeedButton2()->focusPolicy(), Qt::NoFocus);
}

TEST(Form, FoundFilesBoxWrapsAndScrollsVerticallyOnly) {
  WindowUnderTest window(kBrenfoldWindow);
  QPlainTextEdit* memo = window.Memo1();
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(memo->isReadOnly());
}

TEST(Form, FixedDialogFrameWithoutMinimizeOrMaximize) {
  WindowUnderTest window(kBrenfoldWindow);
  window.Show();
  EXPECT_EQ(window.form().size(), QSize(454, 295));
  // Equal limits keep the user from resizing the window.
  EXPECT_EQ(window.form().minimumSize(), window.form().maximumSize());
  const Qt::WindowFlags flags = window.form().windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST(Form, ClassicLookAndTwelvePixelFont) {
  WindowUnderTest window(kBrenfoldWindow);
  EXPECT_EQ(QApplication::style()->name(), QStringLiteral("windows"));
  // The background is the button face of the classic palette.
  const QPalette classic = QApplication::style()->standardPalette();
  // Both roles are compared with the same window colour, so the two lines together also require
  // the style to give Button and Window one colour.
  EXPECT_EQ(window.form().palette().color(QPalette::Window), classic.color(QPalette::Button));
  EXPECT_EQ(window.form().palette().color(QPalette::Window), classic.color(QPalette::Window));
  // The search is recursive, so the font must also reach inner widgets such as the memo's viewport
  // and scroll bars.
  for (QWidget* widget : window.form().findChildren<QWidget*>()) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_EQ(widget->font().pixelSize(), 12);
    // The order matters, as the second family is the fallback for the first. A list that is too
    // short gives an empty string here and fails the comparison.
    EXPECT_EQ(widget->font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(widget->font().families().value(1), QStringLiteral("IPAPGothic"));
  }
  EXPECT_FALSE(window.form().windowIcon().isNull());
  EXPECT_FALSE(window.SpeedButton1()->icon().isNull());
}

TEST(Form, FolderGlyphDrawsItsBottomLeftColourTransparent) {
  WindowUnderTest window(kBrenfoldWindow);
  const QImage normal = window.SpeedButton1()->icon().pixmap(16, 16).toImage();
  // The reads below go down to row 15, the bottom one, so a smaller picture must stop the test
  // here.
  ASSERT_EQ(normal.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0);
  EXPECT_EQ(qAlpha(normal.pixel(0, 4)), 255);  // the folder's black outline
  // A colour built from a pixel value ignores its alpha, which is why opacity is checked
  // separately above.
  EXPECT_EQ(QColor(normal.pixel(0, 4)), QColor(Qt::black));
}

// An empty place means that the program leaves the position to the window system.
struct VariantRow {
  const WindowVariant* variant;
  const char* caption;
  std::optional<QPoint> place;
};

TEST(Form, CaptionAndPlaceOfEachVariant) {
  const VariantRow rows[] = {
      {&kBrenfoldWindow, "Leafwick Ver1.3", std::nullopt},
      {&kBrenfoldLegacyWindow, "Leafwick Ver1.2", QPoint(192, 114)},
  };
  for (const VariantRow& row : rows) {
    SCOPED_TRACE(row.caption);
    WindowUnderTest window(*row.variant);
    window.Show();
    EXPECT_EQ(window.form().windowTitle(), QString::fromUtf8(row.caption));
    // Qt sets this attribute when a window is positioned explicitly, so it tells a chosen place
    // from one that merely came out the same.
    EXPECT_EQ(window.form().testAttribute(Qt::WA_Moved), row.place.has_value());
    if (row.place) {
      // The place is that of the frame's corner, title bar included, not of the client area.
      EXPECT_EQ(window.form().frameGeometry().topLeft(), *row.place);
    }
  }
}

}  // namespace
}  // namespace brenfold::testing
