/*
 * Keeps a numeric box's text as its only value and reads the number from it on demand. Changes by
 * number pass through Limit, become text and end in SetText, which reports whether anything
 * changed. Committed only computes and stores nothing.
 */
#include "ui/spinmodel.h"

#include <limits>

#include "text/whole.h"

namespace ui {

SpinModel::SpinModel(int32_t value, int32_t min, int32_t max, int32_t increment)
    : text_(std::to_string(value)), min_(min), max_(max), increment_(increment) {}

int32_t SpinModel::Value() const {
  int32_t v = 0;
  return text::ReadWhole(text_, v) == text::Whole::NotNumber ? min_ : v;
}

int32_t SpinModel::Limit(int32_t v) const {
  if (min_ == max_) return v;
  return v < min_ ? min_ : v > max_ ? max_ : v;
}

bool SpinModel::SetText(std::string_view text) {
  if (text == text_) return false;
  text_ = text;
  return true;
}

bool SpinModel::SetValue(int32_t v) {
  return SetText(std::to_string(Limit(v)));
}

bool SpinModel::Step(int steps) {
  // Summed in 64 bits and clamped before narrowing: 2147483647 plus a step of 10 stays 2147483647,
  // where 32-bit addition would overflow.
  const int64_t v = int64_t{Value()} + int64_t{steps} * increment_;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return SetValue(static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v));
}

std::string SpinModel::Committed(std::string_view typed) const {
  int32_t v = 0;
  switch (text::ReadWhole(typed, v)) {
    case text::Whole::NotNumber:
      return text_;
    case text::Whole::Number:
      if (Limit(v) == v) return std::string(typed);
      [[fallthrough]];
    case text::Whole::Overflow:
      return std::to_string(Limit(v));
  }
  return text_;
}

}  // namespace ui
