/*
 * Prepares process-wide signal handling and locale for a window program, and builds its core with
 * automatic threads.
 */
#include "main_dialog/window_start.h"

#include <clocale>

#include "platform/stop_signals.h"

namespace brenfold {

void StartWindowProgram() {
  platform::TakeStopSignals();
  std::setlocale(LC_ALL, "");
}

WindowCore::WindowCore(const WindowVariant& variant) : CoreSetUp(variant.core) {
  set_automatic_threads();
}

}  // namespace brenfold
