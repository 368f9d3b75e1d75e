// The folder choosers behind the main window's two picture buttons, as far as the program
// decides anything: what each button asks for, what OK answers, when OK asks first and what
// is created afterwards. Each toolkit draws and runs the chooser itself (qt/, win32/).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexing/collation.h"
#include "main_dialog/window_variant.h"
#include "platform/chooser_roots.h"
#include "platform/path_rules.h"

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

// The same, asked of the file system: whether OK on `answer` (names as the core holds
// them) asks first; a relative answer is taken against the current directory, the folder
// the chooser has open.
bool AsksBeforeClosing(const TChooserRequest& request, platform::ChooserFolders& folders,
                       const std::string& answer);

// After a confirmed close, makes the answer and every missing folder above it where the
// request says so (CreatesAfterClose, which throws for an empty answer). A failure shows
// nothing; what the system said is handed back for those who look.
std::optional<platform::IoError> CreateAfterClose(const TChooserRequest& request,
                                                  const WindowVariant& variant,
                                                  platform::ChooserFolders& folders,
                                                  const std::string& answer);

// Opens a folder in the chooser: it becomes the current directory, and the answer is the
// system's own spelling of it (absolute, links resolved); nothing when it cannot be opened,
// with the current directory as it was.
std::optional<std::string> OpenChooserFolder(platform::ChooserFolders& folders,
                                             const std::string& folder);

// What the chooser lists of its open folder below the path: the subfolders (a link to a
// folder counts as one) in the folder list, everything else in the greyed file list, each
// in the order Make Index lists them. Both are empty when the folder cannot be listed.
struct ChooserEntries {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};
ChooserEntries ListChooserEntries(platform::ChooserFolders& folders, const Collation& collation,
                                  const std::string& folder);

// Help and F1 in a chooser ask the help system for the request's topic. None comes with
// the tool: brenfold throws std::runtime_error(kHelpMissingError) for the default error
// handling to show, with the chooser left open; brenfold-legacy does nothing.
void AskForHelp(const WindowVariant& variant, int help_context);

// One of the folder list's first rows: a folder on the way from the root down to the open
// folder, and the name its row shows. A root shows itself ("C:\").
struct ChooserPathRow {
  std::string folder;
  std::string name;
};

// "C:\docs\old" gives C:\ (shown "C:\"), C:\docs ("docs") and C:\docs\old ("old").
// The folder is a path as the system reports a current directory, in names as the core
// holds them; its separators are found character by character under `rules`, so that the
// second byte of a double-byte character (表 is 0x95 0x5C in code page 932) is never
// taken for one.
std::vector<ChooserPathRow> FolderAndAncestors(const platform::PathRules& rules,
                                               std::string_view folder);

}  // namespace brenfold
