// Rows of comparisons of two names under a locale.
#pragma once

namespace brenfold::testing {

inline int Sign(int value) {
  return (value > 0) - (value < 0);
}

struct CompareCase {
  const char* locale;
  const char* left;
  const char* right;
  int expected;  // -1, 0, 1
};

}  // namespace brenfold::testing
