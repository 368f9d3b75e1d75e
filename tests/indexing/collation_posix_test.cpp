// Collation by ICU under the locales of glibc, as the environment names them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "indexing/collation.h"
#include "support/collation_cases.h"

namespace brenfold {
namespace {

using testing::CompareCase;
using testing::Sign;

TEST(Collation, FullCaseFoldingAndTheLocalesOwnAlphabet) {
  // Full folding turns ß into ss, so the first pair compares equal despite differing lengths;
  // Swedish puts ö after z as its own letter, while German sorts it with o.
  const CompareCase cases[] = {
      {"en_US.UTF-8", "Straße.txt", "STRASSE.TXT", 0},
      {"sv_SE.UTF-8", "z.txt", "ö.txt", -1},
      {"de_DE.UTF-8", "z.txt", "ö.txt", 1},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(Sign(Collation::ForLocale(c.locale).Compare(c.left, c.right)), c.expected)
        << c.locale << ": " << c.left << " vs " << c.right;
  }
}

TEST(Collation, EnvironmentNamesTheLocale) {
  ::setenv("LC_ALL", "", 1);
  ::setenv("LC_COLLATE", "sv_SE.UTF-8", 1);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // Swedish order shows that LC_COLLATE outranks LANG, whose German would put ö before z.
  EXPECT_LT(Collation::FromEnvironment().Compare("z.txt", "ö.txt"), 0);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // LC_COLLATE is still Swedish here, so the reversed sign shows LC_ALL overriding it, and the
  // environment being read anew on this call.
  EXPECT_GT(Collation::FromEnvironment().Compare("z.txt", "ö.txt"), 0);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_COLLATE");
  ::unsetenv("LANG");
}

}  // namespace
}  // namespace brenfold
