/*
 * Keeps the window's boxes, states and panes in memory and passes selector changes to the run
 * control. Values go into a spin model first, then Changed raises the handler, so a handler that
 * reads the selector back finds the new value.
 */
#include "cli/headless.h"

namespace cli {

using ui::Spin;

Headless::Headless(ui::Clock now)
    : spins_{ui::SpinModel(100000, 5000, 200000, 5000), ui::SpinModel(30, 10, 100, 1),
             ui::SpinModel(1, 1, 200000, 1), ui::SpinModel(1, 1, 300, 1)},
      control_(*this, std::move(now)) {
  // control_ is declared last, so the boxes and panes it reaches through *this are already built.
  control_.FormCreate();
}

void Headless::SetValue(Spin spin, int32_t v) {
  if (Spinbox(spin).SetValue(v)) Changed(spin);
}

void Headless::Select(Spin spin, int32_t v) {
  Spinbox(spin).SetValue(v);  // a changed text and an unchanged one both raise the handler once
  Changed(spin);
}

void Headless::Changed(Spin spin) {
  switch (spin) {
    case Spin::TotStud:
      return control_.TotStudSpinChange();
    case Spin::TotCh:
      return control_.TotChSpinChange();
    case Spin::SID:
      return control_.SIDspinChange();
    case Spin::Sch:
      return control_.SchSpinChange();
  }
}

void Headless::Append(ui::Pane pane, std::string_view line) {
  panes_[static_cast<int>(pane)].emplace_back(line);
}

}  // namespace cli
