#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// A numeric edit box as the handlers expect it: its value is its text read as a whole number
// (any other text reads as the minimum; one beyond 32 bits as the nearest end); setting a value
// limits it to the range, when the range is not empty, and then sets the text. Every setter tells
// whether the text changed, since only a change raises the box's change handler.
class SpinModel {
 public:
  SpinModel(int32_t value, int32_t min, int32_t max, int32_t increment);

  int32_t Value() const;
  const std::string& Text() const { return text_; }
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }

  bool SetText(std::string_view text);
  bool SetValue(int32_t v);
  bool Step(int steps);  // the arrows: steps times the increment, limited
  // The text that typed text becomes once committed (Enter, leaving the box, the arrows): a
  // number in range as typed, one beyond it limited, and the value as it was for text that is
  // no number, so that the box never holds a value it does not show.
  std::string Committed(std::string_view typed) const;
  void SetMaximum(int32_t max) { max_ = max; }

  int32_t Limit(int32_t v) const;

 private:
  std::string text_;
  int32_t min_, max_, increment_;
};

}  // namespace ui
