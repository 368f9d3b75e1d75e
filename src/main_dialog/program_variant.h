// The variant a window program is built as: brenfold-legacy's builds alone define
// BRENFOLD_LEGACY_BUILD (on Windows, beside building for the system's A functions).
#pragma once

#include "main_dialog/window_variant.h"

namespace brenfold {

#ifdef BRENFOLD_LEGACY_BUILD
inline constexpr const WindowVariant& kProgramVariant = kBrenfoldLegacyWindow;
#else
inline constexpr const WindowVariant& kProgramVariant = kBrenfoldWindow;
#endif

}  // namespace brenfold
