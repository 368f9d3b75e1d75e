// One press of Make Index in the window, as a user's click runs it, for the programs that
// drive the window from its own process (make-index-driver, bench-window): the window is
// shown, both folder texts are set, Button1 is clicked once the event loop runs, and the
// loop is left when the click's run has ended. A message box would wait for a user: one is
// answered at once and makes the status 1; else it is 0.
#pragma once

#include <QApplication>
#include <functional>

#include "main_dialog/qt/main_dialog.h"

namespace brenfold::testing {

// `after_run`: what to do once the run has ended, before the loop is left.
int MakeIndexOnce(QApplication& application, TForm1& form, const char* text_folder,
                  const char* output_folder, const std::function<void()>& after_run = nullptr);

}  // namespace brenfold::testing
