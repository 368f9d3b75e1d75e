// The signals that stop a program from outside (a terminal's keys, a session that ends,
// kill), and the one place that takes them, so that none leaves a page half made behind.
#pragma once

namespace brenfold::platform {

// Called first in main, before any thread exists. On POSIX systems it holds SIGINT,
// SIGTERM, SIGHUP and SIGQUIT back in the calling thread, and so in every thread started
// later, a toolkit's own among them, and starts the one thread that takes them: it removes
// the page being written under a hidden name, if one is, waiting while the page is being
// named or renamed, and then ends the program by the same signal. Where that thread cannot
// start (a process limit nearly used), a handler does the same on whichever thread a signal
// comes to. A signal the program was started to ignore (nohup's SIGHUP) stays ignored.
// Windows has no such signals: nothing.
void TakeStopSignals();

}  // namespace brenfold::platform
