// The folder choosers behind the main window's two picture buttons, as far as the program
// decides anything: what each button asks for, what OK answers, when OK asks first and what
// is created afterwards. Each toolkit draws and runs the chooser itself (qt/, win32/).
#pragma once

#include <string>
#include <string_view>

#include "main_dialog/window_variant.h"

namespace brenfold {

inline constexpr std::string_view kChooserCaption = "ディレクトリの選択";
inline constexpr std::string_view kCreateFolderQuestion =
    "指定されたディレクトリが存在しません。作成しますか？";
inline constexpr std::string_view kHelpMissingError =
    "状況感知型ヘルプがインストールされていません。";

struct TChooserRequest {
  std::string initial_folder;       // UTF-8; empty: the process's current directory
  bool allow_typing = false;        // an editable name box holds the answer
  bool ask_before_create = false;   // OK on a folder that does not exist asks first
  bool create_after_close = false;  // after a confirmed close, make it and its parents
  int help_context = 0;             // not 0: a Help button and F1
};

// Text is the toolkit's own string.
template <typename Text>
struct BasicChooserAnswer {
  bool confirmed = false;
  Text folder;  // only when confirmed
};

// The text folder chooser picks an existing folder; the output folder chooser takes a
// typed name, asks, and creates.
TChooserRequest TextFolderRequest();
TChooserRequest OutputFolderRequest();

// What OK answers: where the user may type, the name box exactly as typed (it may be
// relative, end in a separator or be empty); otherwise the open folder as the system
// reports the current directory.
template <typename Text>
Text AnswerOnOk(const TChooserRequest& request, const Text& open_folder, const Text& name_box) {
  return request.allow_typing ? name_box : open_folder;
}

// OK first asks kCreateFolderQuestion (Yes the default, No keeps the chooser open) when
// the answer names no existing folder, taken against the current directory.
bool AsksBeforeClosing(const TChooserRequest& request, bool answer_is_existing_folder);

// After a confirmed close: whether the answer is to be made, with every missing folder
// above it. Whether that works is not looked at (a folder that cannot be made shows when
// Make Index cannot write into it), but an empty answer throws std::runtime_error with
// the variant's create_folder_error before anything is handed back.
bool CreatesAfterClose(const TChooserRequest& request, const WindowVariant& variant,
                       bool answer_is_empty);

// Help and F1 in a chooser ask the help system for the request's topic. None comes with
// the tool: brenfold throws std::runtime_error(kHelpMissingError) for the default error
// handling to show, with the chooser left open; brenfold-legacy does nothing.
void AskForHelp(const WindowVariant& variant, int help_context);

}  // namespace brenfold
