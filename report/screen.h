#pragma once

#include <string_view>

namespace report {

enum class Pane { Report, Sorted, Student, School };

// Where the texts of a run end up. Lines are Windows-1253; a front end converts them for display.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual void Append(Pane pane, std::string_view line) = 0;
  virtual void Clear(Pane pane) = 0;
  // The progress box; it is repainted at once, while the step still holds the thread.
  virtual void SetProgressText(std::string_view text) = 0;
  virtual bool RefreshChecked() const = 0;
};

}  // namespace report
