// How paths are spelt on a platform, as data the core is given, so that one test run checks
// the rules of every platform through the fake file system.
#pragma once

#include <array>
#include <string_view>

namespace brenfold {
class CodePage;
}

namespace brenfold::platform {

struct PathRules {
  char separator;
  // The characters after which a file name begins: the separator, and on Windows the colon
  // of a drive ("C:a.txt").
  std::string_view name_ends;
  // Where names are bytes of a double-byte code page (brenfold-legacy), the bytes that
  // begin a two-byte character: its second byte is never taken for a separator, colon or
  // full stop ("表" in code page 932 is 0x95 0x5C).
  bool has_lead_bytes = false;
  std::array<bool, 256> lead_bytes{};
  // The system names files in Unicode (Windows), whatever bytes the program holds them as;
  // on POSIX a name is the bytes it is.
  bool unicode_names = false;
};

inline constexpr PathRules kPosixPathRules{'/', "/"};
inline constexpr PathRules kWindowsPathRules{'\\', "\\:", false, {}, true};
#ifdef _WIN32
inline constexpr const PathRules& kNativePathRules = kWindowsPathRules;
#else
inline constexpr const PathRules& kNativePathRules = kPosixPathRules;
#endif

// `rules` with the lead bytes of `code_page`, for names held as its bytes.
PathRules WithLeadBytes(PathRules rules, const CodePage& code_page);

}  // namespace brenfold::platform
