/*
 * Turns a variant into a ready indexing context by funnelling each public constructor into the
 * last private one, which alone initializes the members. The public ones differ in where the file
 * system, locale and path rules come from. The context is built from the other members, so it must
 * not outlive the object.
 */
#include "indexing/core_setup.h"

#include "platform/memory.h"
#include "platform/system_locale.h"

namespace brenfold {

// The constructor that builds the context tests the same flag for lead bytes in paths, so the two
// choices must stay in step.
platform::NameEncoding NameEncodingOf(const Variant& variant) {
  return variant.convert_text ? platform::NameEncoding::kUtf8 : platform::NameEncoding::kCodePage;
}

namespace {

// Caches nothing: a constructor calls it a single time, so that code page and collation locale
// come from the same reading.
platform::SystemLocale SystemLocaleOnce() {
  return platform::ReadSystemLocale();
}

}  // namespace

CoreSetUp::CoreSetUp(const Variant& variant)
    : CoreSetUp(variant, platform::MakeNativeFileSystem(NameEncodingOf(variant)), nullptr,
                SystemLocaleOnce(), platform::kNativePathRules) {}

CoreSetUp::CoreSetUp(const Variant& variant, platform::FileSystem& file_system)
    : CoreSetUp(variant, nullptr, &file_system, SystemLocaleOnce(), platform::kNativePathRules) {}

CoreSetUp::CoreSetUp(const Variant& variant, platform::FileSystem& file_system,
                     std::string_view charset, std::string_view collation_locale,
                     const platform::PathRules& rules)
    : CoreSetUp(variant, nullptr, &file_system, charset, collation_locale, rules) {}

// The locale may be a temporary; it lives until the delegated constructor returns, which keeps the
// views into it valid.
CoreSetUp::CoreSetUp(const Variant& variant, std::unique_ptr<platform::FileSystem> native,
                     platform::FileSystem* file_system, const platform::SystemLocale& locale,
                     const platform::PathRules& rules)
    : CoreSetUp(variant, std::move(native), file_system, locale.code_page, locale.collation_locale,
                rules) {}

// Either `file_system` or `native` must be non-null, since a null `file_system` makes the context
// dereference `native_`.
CoreSetUp::CoreSetUp(const Variant& variant, std::unique_ptr<platform::FileSystem> native,
                     platform::FileSystem* file_system, std::string_view charset,
                     std::string_view collation_locale, const platform::PathRules& rules)
    : native_(std::move(native)),
      code_page_(charset),
      collation_(Collation::ForLocale(collation_locale)),
      context_{variant, file_system != nullptr ? *file_system : *native_, code_page_, collation_,
               // brenfold-legacy's names are code page bytes, searched character by
               // character.
               variant.convert_text ? rules : platform::WithLeadBytes(rules, code_page_)} {
  platform::ReturnLargeBlocksAtOnce();
}

CoreSetUp::~CoreSetUp() = default;

}  // namespace brenfold
