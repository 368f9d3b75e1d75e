// The start of a window program's main that needs no toolkit, the same for both front ends
// and for the drivers that run the window as its main does.
#pragma once

#include <string>

#include "indexing/core_setup.h"
#include "main_dialog/window_variant.h"

namespace brenfold {

// First in main, before the toolkit starts a thread of its own: the stop signals go to the
// one thread that takes them, so that a stop signal removes the unfinished page whichever
// thread it comes to (Windows has no such signals), and the program takes the user's locale.
void StartWindowProgram();

// What a window program says, in one line, where its window cannot open for want of a
// display: that it needs one, and which command line does the same job without.
std::string NoDisplayMessage(const WindowVariant& variant);

// The variant's core as the window runs it: on as many threads as the machine warrants, and
// more while a cold disk keeps them waiting.
class WindowCore final : public CoreSetUp {
 public:
  explicit WindowCore(const WindowVariant& variant);
};

}  // namespace brenfold
