#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/spinmodel.h"

namespace cli {

// The window's controls without a window: boxes, states and panes held in memory, with the
// run control over them. Tests drive it as a user would drive the window.
class Headless final : public ui::Controls {
 public:
  explicit Headless(ui::Clock now = ui::SteadyDays);

  ui::RunControl& Control() { return control_; }
  ui::SpinModel& Spinbox(ui::Spin spin) { return spins_[static_cast<int>(spin)]; }
  bool Enabled(ui::Ctl ctl) const { return enabled_[static_cast<int>(ctl)]; }
  const std::vector<std::string>& Lines(ui::Pane pane) const {
    return panes_[static_cast<int>(pane)];
  }
  const std::string& ProgressText() const { return progress_; }

  // Sets a selector as a user would and builds its view, also when it already held v.
  void Select(ui::Spin spin, int32_t v);

  int32_t Value(ui::Spin spin) const override { return spins_[static_cast<int>(spin)].Value(); }
  void SetValue(ui::Spin spin, int32_t v) override;
  void SetEnabled(ui::Ctl ctl, bool on) override { enabled_[static_cast<int>(ctl)] = on; }
  bool Checked(ui::Box box) const override { return checked_[static_cast<int>(box)]; }
  void SetChecked(ui::Box box, bool on) override { checked_[static_cast<int>(box)] = on; }
  void Append(ui::Pane pane, std::string_view line) override;
  void Clear(ui::Pane pane) override { panes_[static_cast<int>(pane)].clear(); }
  void SetProgressText(std::string_view text) override { progress_ = text; }

 private:
  void Changed(ui::Spin spin);

  std::array<ui::SpinModel, 4> spins_;
  std::array<bool, 6> enabled_{true, false, false, true, false, false};
  std::array<bool, 2> checked_{true, true};
  std::array<std::vector<std::string>, 4> panes_;
  std::string progress_;
  ui::RunControl control_;
};

}  // namespace cli
