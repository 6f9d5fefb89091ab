#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/spinmodel.h"

namespace ui {

// The window's controls without a window: boxes, states and panes held in memory, with the
// run control over them. Tests drive it as a user would drive the window.
class Headless : public Controls {
 public:
  // threads: what the engine's steps may use, 0 = one per core.
  explicit Headless(Clock now = SteadyDays, int32_t threads = 0);

  RunControl& Control() { return control_; }
  SpinModel& Spinbox(Spin spin) { return spins_[static_cast<int>(spin)]; }
  bool Enabled(Ctl ctl) const { return enabled_[static_cast<int>(ctl)]; }
  const std::vector<std::string>& Lines(Pane pane) const { return panes_[static_cast<int>(pane)]; }
  const std::string& ProgressText() const { return progress_; }

  // Sets a selector as a user would and builds its view, also when it already held v.
  void Select(Spin spin, int32_t v);
  // Commits text typed into a box, as the window's boxes do; a changed value raises the handler.
  void Commit(Spin spin, std::string_view typed);

  int32_t Value(Spin spin) const override { return spins_[static_cast<int>(spin)].Value(); }
  void SetValue(Spin spin, int32_t v) override;
  void SetMaximum(Spin spin, int32_t max) override { Spinbox(spin).SetMaximum(max); }
  void SetEnabled(Ctl ctl, bool on) override { enabled_[static_cast<int>(ctl)] = on; }
  bool Checked(Box box) const override { return checked_[static_cast<int>(box)]; }
  void SetChecked(Box box, bool on) override { checked_[static_cast<int>(box)] = on; }
  void Append(Pane pane, std::string_view line) override;
  void Clear(Pane pane) override { panes_[static_cast<int>(pane)].clear(); }
  void SetProgressText(std::string_view text) override { progress_ = text; }

 private:
  void Changed(Spin spin);

  std::array<SpinModel, kSpins> spins_;
  std::array<bool, kCtls> enabled_{};
  std::array<bool, kBoxes> checked_{true, true};
  std::array<std::vector<std::string>, kPanes> panes_;
  std::string progress_;
  RunControl control_;
};

}  // namespace ui
