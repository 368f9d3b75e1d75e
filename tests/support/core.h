// The indexing core set up for one variant, with a code page and a collation named by the
// test so that nothing depends on the machine's locale.
#pragma once

#include <memory>
#include <string_view>

#include "indexing/indexing_context.h"

namespace brenfold::testing {

class Core {
 public:
  Core(const Variant& variant, platform::FileSystem& file_system,
       std::string_view charset = "UTF-8", std::string_view locale = "en_US.UTF-8")
      : code_page_(charset),
        collation_(Collation::ForLocale(locale)),
        context_{variant, file_system, code_page_, collation_} {}

  const IndexingContext& context() const { return context_; }
  operator const IndexingContext&() const { return context_; }

 private:
  CodePage code_page_;
  Collation collation_;
  IndexingContext context_;
};

}  // namespace brenfold::testing
