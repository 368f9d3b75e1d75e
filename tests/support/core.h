// The indexing core set up for one variant, with a code page, a collation and path rules
// named by the test so that nothing depends on the machine's locale or platform. Lead bytes
// come with the code page for brenfold-legacy, as the programs set them up.
#pragma once

#include <memory>
#include <string_view>

#include "indexing/indexing_context.h"

namespace brenfold::testing {

class Core {
 public:
  Core(const Variant& variant, platform::FileSystem& file_system,
       std::string_view charset = "UTF-8", std::string_view locale = "en_US.UTF-8",
       const platform::PathRules& rules = platform::kPosixPathRules)
      : code_page_(charset),
        collation_(Collation::ForLocale(locale)),
        context_{variant, file_system, code_page_, collation_,
                 variant.convert_text ? rules : platform::WithLeadBytes(rules, code_page_)} {}

  const IndexingContext& context() const { return context_; }
  operator const IndexingContext&() const { return context_; }

 private:
  CodePage code_page_;
  Collation collation_;
  IndexingContext context_;
};

}  // namespace brenfold::testing
