#include "ui/spinmodel.h"

#include <charconv>
#include <limits>

namespace ui {

SpinModel::SpinModel(int32_t value, int32_t min, int32_t max, int32_t increment)
    : text_(std::to_string(value)), min_(min), max_(max), increment_(increment) {}

bool SpinModel::ReadWhole(std::string_view text, int32_t& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

int32_t SpinModel::Value() const {
  int32_t v;
  return ReadWhole(text_, v) ? v : min_;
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
  const int64_t v = int64_t{Value()} + int64_t{steps} * increment_;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return SetValue(static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v));
}

bool SpinModel::Leave() {
  const int32_t v = Value();
  return Limit(v) != v && SetValue(v);
}

}  // namespace ui
