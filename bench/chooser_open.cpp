// Opens the folder chooser in a folder, as a click on a picture button does, and reports
// how long it takes to be built, to be on screen with its first picture painted, and to
// paint again once scrolled to the end of its file list, with the process's peak memory.
//   bench-chooser FOLDER [text|output]
// Offscreen unless QT_QPA_PLATFORM says otherwise. Prints one line of figures and ends
// without taking the chooser down: that is not part of opening it.
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main_dialog/qt/select_dir_dlg.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 ||
      (argc == 3 && std::strcmp(argv[2], "text") != 0 && std::strcmp(argv[2], "output") != 0)) {
    std::fprintf(stderr, "usage: bench-chooser FOLDER [text|output]\n");
    return 64;
  }
  std::setlocale(LC_ALL, "");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "bench-chooser: cannot enter %s\n", argv[1]);
    return 1;
  }
  const bool output = argc == 3 && std::strcmp(argv[2], "output") == 0;
  const double base_mib = PeakMiB();

  const Clock::time_point start = Clock::now();
  auto* dialog = new brenfold::TSelectDirDlg(
      output ? brenfold::OutputFolderRequest() : brenfold::TextFolderRequest(),
      brenfold::kBrenfoldWindow);
  const double built = Seconds(start);
  dialog->show();
  if (!QTest::qWaitForWindowExposed(dialog, 600'000)) {
    std::fprintf(stderr, "bench-chooser: the chooser never came up\n");
    return 1;
  }
  QCoreApplication::processEvents();
  dialog->repaint();
  const double shown = Seconds(start);

  auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("FileList"));
  const Clock::time_point scroll_start = Clock::now();
  if (files != nullptr) {
    files->scrollToBottom();
    QCoreApplication::processEvents();
    files->verticalScrollBar()->setValue(files->verticalScrollBar()->maximum());
    files->viewport()->repaint();
  }
  const double scrolled = Seconds(scroll_start);

  const int rows = files != nullptr ? files->model()->rowCount() : -1;
  std::printf(
      "folder %s: built %.3f s, shown and painted %.3f s, scrolled to the end %.3f s; "
      "file list rows %d; peak memory %.1f MiB (%.1f MiB before the chooser)\n",
      argv[1], built, shown, scrolled, rows, PeakMiB(), base_mib);
  std::fflush(nullptr);
  std::_Exit(0);
}
