/*
 * Readies the process for a window toolkit, words the complaint about a missing display, and sets
 * up the core so that it settles its own thread count.
 */
#include "main_dialog/window_start.h"

#include <clocale>

#include "platform/stop_signals.h"

namespace brenfold {

void StartWindowProgram() {
  platform::TakeStopSignals();
  std::setlocale(LC_ALL, "");
}

// The legacy variant is told by the address of its core, so a copy of kBrenfoldLegacy would get
// the plain command.
std::string NoDisplayMessage(const WindowVariant& variant) {
  // brenfold-cli --legacy runs brenfold-legacy's core.
  const std::string_view command_line =
      &variant.core == &kBrenfoldLegacy ? "brenfold-cli --legacy" : "brenfold-cli";
  return std::string(variant.core.program_name) +
         ": the window needs a display, and none could be opened; " + std::string(command_line) +
         " TEXT_FOLDER OUTPUT_FOLDER does the same job without one";
}

WindowCore::WindowCore(const WindowVariant& variant) : CoreSetUp(variant.core) {
  set_automatic_threads();
}

}  // namespace brenfold
