// A stand-in user for the Qt tests: answers every modal window that opens, message boxes
// and folder choosers alike, and records what each showed.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

namespace brenfold::testing {

// A modal window as the user saw it.
struct ShownBox {
  const QMetaObject* type = nullptr;
  QString title;
  QString text;  // a message box's
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // a message box's
  QRect geometry;
};

// While it lives, answers every modal window that opens (by default with Enter) and
// records it; `on_box` runs first, while the window is still open. Each answer runs from
// the window's own event loop, outside the poll, so that a window the answer opens in turn
// is answered too. A window still open a few seconds after its answer is a failure, and is
// closed so that the test cannot hang.
class BoxAnswerer {
 public:
  using Answer = std::function<void(QWidget* box)>;
  static void PressEnter(QWidget* box);

  explicit BoxAnswerer(Answer answer = PressEnter, std::function<void()> on_box = {});

  // How many of the windows were a W.
  template <class W>
  std::size_t CountOf() const {
    std::size_t count = 0;
    for (const ShownBox& box : boxes) count += box.type->inherits(&W::staticMetaObject) ? 1 : 0;
    return count;
  }

  std::vector<ShownBox> boxes;

 private:
  void Poll();

  Answer answer_;
  std::function<void()> on_box_;
  QTimer timer_;
  std::vector<QPointer<QWidget>> answered_;
  QElapsedTimer since_answer_;
};

// An answer that acts on a W with `act` and hands every other window to `others`.
template <class W>
BoxAnswerer::Answer On(std::function<void(W*)> act,
                       BoxAnswerer::Answer others = BoxAnswerer::PressEnter) {
  return [act = std::move(act), others = std::move(others)](QWidget* box) {
    if (auto* window = qobject_cast<W*>(box)) {
      act(window);
    } else {
      others(box);
    }
  };
}

}  // namespace brenfold::testing
