// How the main window answers during a Make Index, as a user's click runs it: the window
// opens (offscreen unless QT_QPA_PLATFORM says otherwise), both folder texts are set and
// Button1 is clicked; a timer every 5 ms notes how long the window went without handling
// its events and when its caption changed, until the last found line shows.
//   bench-window-answers TEXT_FOLDER OUTPUT_FOLDER [CLOSE_AT]
// CLOSE_AT closes the window that many milliseconds after the click, or at the first
// caption that holds those words ("scanned", "writing", "showing"); the time from the close
// to the end of the run is printed then.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main_dialog/qt/application.h"
#include "main_dialog/qt/main_dialog.h"
#include "main_dialog/window_start.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start, Clock::time_point t = Clock::now()) {
  return std::chrono::duration<double>(t - start).count();
}

// A caption without its numbers: the part of the run it tells of.
QString PhaseOf(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("[0-9]+")));
  return caption;
}

}  // namespace

int main(int argc, char** argv) {
  brenfold::StartWindowProgram();
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: bench-window-answers TEXT_FOLDER OUTPUT_FOLDER [CLOSE_AT]\n");
    return 64;
  }
  const QString close_at = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
  bool close_by_time = false;
  const long close_at_ms = close_at.toLong(&close_by_time);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  brenfold::TApplication application(qt_argc, argv);
  brenfold::WindowCore core(brenfold::kBrenfoldWindow);
  brenfold::TForm1 form(brenfold::kBrenfoldWindow, core);
  form.show();
  form.findChild<QLineEdit*>(QStringLiteral("InputFolderEdit"))
      ->setText(QString::fromLocal8Bit(argv[1]));
  form.findChild<QLineEdit*>(QStringLiteral("OutputFolderEdit"))
      ->setText(QString::fromLocal8Bit(argv[2]));

  Clock::time_point start;
  Clock::time_point last_tick;
  Clock::time_point caption_since;
  Clock::time_point close_sent;
  double longest_gap = 0;
  double longest_gap_at = 0;
  double time_over_50ms = 0;
  int caption_changes = 0;
  QString caption;
  bool closed = false;
  // The time since the events were handled last, at their next turn or at the run's end.
  const auto note_gap = [&](Clock::time_point now) {
    const double gap = std::chrono::duration<double, std::milli>(now - last_tick).count();
    if (gap > longest_gap) {
      longest_gap = gap;
      longest_gap_at = SecondsSince(start, last_tick);
    }
    if (gap > 50) time_over_50ms += gap / 1000;
    last_tick = now;
  };
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    note_gap(now);
    if (form.windowTitle() != caption) {
      const QString phase = PhaseOf(form.windowTitle());
      if (phase != PhaseOf(caption)) {
        std::printf("  from %.2f s: %s\n", SecondsSince(start, now), phase.toUtf8().constData());
      }
      if (SecondsSince(caption_since, now) > 0.5) {
        std::printf("  caption unchanged for %.2f s until %.2f s: %s\n",
                    SecondsSince(caption_since, now), SecondsSince(start, now),
                    caption.toUtf8().constData());
      }
      caption = form.windowTitle();
      caption_since = now;
      ++caption_changes;
    }
    if (!close_at.isEmpty() && !closed &&
        (close_by_time ? SecondsSince(start, now) * 1000 >= close_at_ms
                       : caption.contains(close_at))) {
      closed = true;
      close_sent = Clock::now();
      std::printf("closed at %.2f s (caption: %s)\n", SecondsSince(start, close_sent),
                  caption.toUtf8().constData());
      form.close();
    }
  });
  QTimer::singleShot(0, [&] {
    start = last_tick = caption_since = Clock::now();
    caption = form.windowTitle();
    ticks.start(5);
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    const Clock::time_point end = Clock::now();
    note_gap(end);
    if (closed) {
      std::printf("the run ended %.3f s after the close\n", SecondsSince(close_sent, end));
    } else {
      const int lines = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                            ->document()
                            ->toPlainText()
                            .count(u'\n') +
                        1;
      std::printf("the run ended at %.2f s with %d lines in the box\n", SecondsSince(start, end),
                  lines);
    }
    std::printf(
        "caption changes: %d; longest time without events %.0f ms (at %.2f s), "
        "%.2f s in gaps over 50 ms\n",
        caption_changes, longest_gap, longest_gap_at, time_over_50ms);
    std::fflush(nullptr);
    std::_Exit(0);
  });
  return application.exec();
}
