/*
 * Looks up an element's traits by one binary search in a constant table sorted by name. Each entry
 * packs its traits as bits of one byte, so a caller tests the bits it needs. A name that is not
 * listed gives 0: it joins the words around it, does not close foreign content and has ordinary
 * content.
 */
#include "indexing/full_text/html_elements.h"

#include <algorithm>
#include <iterator>

namespace brenfold::full_text {

namespace {

// The eight traits fill the byte, the highest being 128, so a ninth needs a wider type here, in
// the enum and in TraitsOf.
struct Element {
  std::string_view name;
  std::uint8_t traits;
};

// Short forms to keep the table readable. The entry for br, for example, is 1 + 2 + 128 = 131.
constexpr std::uint8_t B = kBreaksWords;
constexpr std::uint8_t L = kLeavesForeign;

// Sorted by name. The breaking elements are those whose default rendering starts a new line
// or a box of their own; inline ones (a, b, span, font, ...) join what is on either side, as
// the page shows it.
constexpr Element kElements[] = {
    {"address", B},
    {"area", kVoid},
    {"article", B},
    {"aside", B},
    {"b", L},
    {"base", kVoid},
    {"big", L},
    {"blockquote", B | L},
    {"body", B | L},
    {"br", B | L | kVoid},
    {"button", B},
    {"caption", B},
    {"center", B | L},
    {"code", L},
    {"col", B | kVoid},
    {"colgroup", B},
    {"dd", B | L},
    {"details", B},
    {"dialog", B},
    {"dir", B},
    {"div", B | L},
    {"dl", B | L},
    {"dt", B | L},
    {"em", L},
    {"embed", B | L | kVoid},
    {"fieldset", B},
    {"figcaption", B},
    {"figure", B},
    {"footer", B},
    {"form", B},
    {"frame", B},
    {"frameset", B},
    {"h1", B | L},
    {"h2", B | L},
    {"h3", B | L},
    {"h4", B | L},
    {"h5", B | L},
    {"h6", B | L},
    {"head", B | L},
    {"header", B},
    {"hgroup", B},
    {"hr", B | L | kVoid},
    {"html", B},
    {"i", L},
    {"iframe", B | kHiddenRawText},
    {"img", B | L | kVoid},
    {"input", B | kVoid},
    {"keygen", kVoid},
    {"legend", B},
    {"li", B | L},
    {"link", B | kVoid},
    {"listing", B | L},
    {"main", B},
    {"math", B},
    {"menu", B | L},
    {"meta", B | L | kVoid},
    {"nav", B},
    {"nobr", L},
    {"noembed", B | kHiddenRawText},
    {"noframes", B | kHiddenRawText},
    {"noscript", B | kHiddenRawText},
    {"object", B},
    {"ol", B | L},
    {"optgroup", B},
    {"option", B},
    {"p", B | L},
    {"param", kVoid},
    {"plaintext", B | kPlainText},
    {"pre", B | L},
    {"ruby", L},
    {"s", L},
    {"script", B | kScriptContent},
    {"section", B},
    {"select", B},
    {"small", L},
    {"source", kVoid},
    {"span", L},
    {"strike", L},
    {"strong", L},
    {"style", B | kHiddenRawText},
    {"sub", L},
    {"summary", B},
    {"sup", L},
    {"svg", B},
    {"table", B | L},
    {"tbody", B},
    {"td", B},
    {"template", B},
    {"textarea", B | kReplaceableText},
    {"tfoot", B},
    {"th", B},
    {"thead", B},
    {"title", B | kReplaceableText},
    {"tr", B},
    {"track", kVoid},
    {"tt", L},
    {"u", L},
    {"ul", B | L},
    {"var", L},
    {"wbr", kVoid},
    {"xmp", B | kShownRawText},
};

// TraitsOf depends on this order, in which digits come before letters, so "h6" stands before
// "head". A name listed twice passes this check, and the search then finds the first of the two.
static_assert(std::is_sorted(std::begin(kElements), std::end(kElements),
                             [](const Element& a, const Element& b) { return a.name < b.name; }));

}  // namespace

// The name is compared as it is, so the caller has to fold it first: "DIV" gives 0.
std::uint8_t TraitsOf(std::string_view name) {
  const auto* found =
      std::lower_bound(std::begin(kElements), std::end(kElements), name,
                       [](const Element& element, std::string_view n) { return element.name < n; });
  // The search stops at the first name not below the one wanted, so equality is tested as well:
  // "bi" stops at "big" and gives 0.
  return found != std::end(kElements) && found->name == name ? found->traits : 0;
}

}  // namespace brenfold::full_text
