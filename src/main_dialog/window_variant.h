// What differs between the windows of brenfold and brenfold-legacy, whichever toolkit
// draws them, and which of the two a window program is built as. The core's differences
// are in indexing/variant.h, below the windows; each window variant names the core variant
// it runs.
#pragma once

#include <optional>
#include <string_view>

#include "indexing/variant.h"

namespace brenfold {

struct WindowPlace {
  int left;
  int top;
};

struct WindowVariant {
  const Variant& core;
  std::string_view caption;
  // The main window's frame at this screen place; otherwise where the system puts a new
  // top-level window.
  std::optional<WindowPlace> fixed_place;
  // Help in a folder chooser reports that no help system is installed; otherwise it
  // does nothing.
  bool help_reports_missing;
  // The error of a folder chooser confirmed with an empty name.
  std::string_view create_folder_error;
  // The boxes hold their texts in the narrow code page, as the legacy core's names are.
  constexpr bool NarrowTexts() const { return !core.convert_text; }
};

inline constexpr WindowVariant kBrenfoldWindow{
    .core = kBrenfold,
    .caption = "Leafwick Ver1.3",
    .fixed_place = std::nullopt,
    .help_reports_missing = true,
    .create_folder_error = "ディレクトリを作成できません",
};

inline constexpr WindowVariant kBrenfoldLegacyWindow{
    .core = kBrenfoldLegacy,
    .caption = "Leafwick Ver1.2",
    .fixed_place = WindowPlace{192, 114},
    .help_reports_missing = false,
    .create_folder_error = "ディレクトリを作成することができません",
};

// The variant a window program is built as: brenfold-legacy's builds alone define
// BRENFOLD_LEGACY_BUILD (on Windows, beside building for the system's A functions). Its
// own in each file, as a library built once for both programs includes this too.
#ifdef BRENFOLD_LEGACY_BUILD
static constexpr const WindowVariant& kProgramVariant = kBrenfoldLegacyWindow;
#else
static constexpr const WindowVariant& kProgramVariant = kBrenfoldWindow;
#endif

}  // namespace brenfold
