// How many found lines one piece of the found-files box's filling takes, so that each piece
// takes about as long as aimed at and the window answers in between. A box grows slower the
// more it holds (an edit control walks all its lines on every change), so the pace follows
// the time the last piece took.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace brenfold {

class FillPace {
 public:
  using Duration = std::chrono::steady_clock::duration;
  // However slow each piece, the box still fills at this many lines a piece.
  static constexpr std::size_t kFewestLines = 100;

  explicit FillPace(Duration aim, std::size_t first_lines = 256)
      : aim_(aim), lines_(std::max(first_lines, kFewestLines)) {}

  std::size_t lines() const { return lines_; }

  // A piece of `lines` took `time`: the next one is as long as fits the aim, at most twice
  // and at least half this one. A shorter piece than asked for (the last) says nothing.
  void Took(std::size_t lines, Duration time) {
    if (lines < lines_) return;
    const double aimed = std::chrono::duration<double>(aim_) / std::max(time, Duration(1));
    const double ratio = std::clamp(aimed, 0.5, 2.0);
    lines_ = std::max(kFewestLines, static_cast<std::size_t>(static_cast<double>(lines) * ratio));
  }

 private:
  Duration aim_;
  std::size_t lines_;
};

}  // namespace brenfold
