/*
 * Watches for modal windows with a repeating timer: Poll takes the active one, records it once and
 * queues the answer to it. Later polls that find the same window only check how long it has stayed
 * open since. The timer goes on firing inside nested event loops, which is how a window opened by
 * an answer is noticed.
 */
#include "main_dialog/qt/support/box_answerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

namespace brenfold::testing {

namespace {

constexpr qint64 kAnswerTakesAtMostMs = 5000;

}  // namespace

void BoxAnswerer::PressEnter(QWidget* box) {
  QTest::keyClick(box, Qt::Key_Return);
}

BoxAnswerer::BoxAnswerer(Answer answer, std::function<void()> on_box)
    : answer_(std::move(answer)), on_box_(std::move(on_box)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(5);
}

void BoxAnswerer::Poll() {
  QWidget* box = QApplication::activeModalWidget();
  if (box == nullptr || !box->isVisible()) return;
  // A QPointer turns null when its window is destroyed, so a new window at the same address still
  // counts as unanswered.
  for (const QPointer<QWidget>& done : answered_) {
    if (done != box) continue;
    if (since_answer_.isValid() && since_answer_.elapsed() > kAnswerTakesAtMostMs) {
      ADD_FAILURE() << "a " << box->metaObject()->className() << " stayed open after its answer";
      // Invalid from here on, so a stuck window adds one failure and not another at each poll.
      since_answer_.invalidate();
      if (auto* dialog = qobject_cast<QDialog*>(box)) {
        dialog->reject();
      } else {
        box->close();
      }
    }
    return;
  }
  answered_.emplace_back(box);
  ShownBox shown;
  shown.type = box->metaObject();
  shown.title = box->windowTitle();
  shown.geometry = box->frameGeometry();
  if (auto* message_box = qobject_cast<QMessageBox*>(box)) {
    shown.text = message_box->text();
    shown.icon = message_box->icon();
    for (QAbstractButton* button : message_box->buttons()) shown.buttons << button->text();
  }
  boxes.push_back(shown);
  if (on_box_) on_box_();
  since_answer_.start();
  // A timer's handler is never entered twice at once: were the answer run from here, a
  // window it opened would never be seen.
  QMetaObject::invokeMethod(
      box, [this, box] { answer_(box); }, Qt::QueuedConnection);
}

}  // namespace brenfold::testing
