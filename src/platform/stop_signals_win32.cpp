/*
 * Gives callers the same function on Windows, where it returns at once.
 */
#include "platform/stop_signals.h"

namespace brenfold::platform {

void TakeStopSignals() {}

}  // namespace brenfold::platform
