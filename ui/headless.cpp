/*
 * Plays the window in memory: a changed box goes through Changed to the run control, whose answers
 * come back as states, pane lines and texts.
 */
#include "ui/headless.h"

namespace ui {
namespace {

SpinModel ModelOf(Spin spin) {
  const SpinRange& r = RangeOf(spin);
  return SpinModel(r.value, r.min, r.max, r.increment);
}

}  // namespace

// control_ is declared last, so the boxes and panes behind *this exist before it is built and
// before FormCreate sets them.
Headless::Headless(Clock now, int32_t threads)
    : spins_{ModelOf(Spin::TotStud), ModelOf(Spin::TotCh), ModelOf(Spin::SID), ModelOf(Spin::Sch)},
      control_(*this, std::move(now), threads) {
  control_.FormCreate();
}

void Headless::SetValue(Spin spin, int32_t v) {
  if (Spinbox(spin).SetValue(v)) Changed(spin);
}

void Headless::Select(Spin spin, int32_t v) {
  Spinbox(spin).SetValue(v);  // a changed text and an unchanged one both raise the handler once
  Changed(spin);
}

void Headless::Commit(Spin spin, std::string_view typed) {
  SpinModel& box = Spinbox(spin);
  // SetText tells whether the text changed, so committing the same value again raises nothing.
  if (box.SetText(box.Committed(typed))) Changed(spin);
}

void Headless::Changed(Spin spin) {
  control_.SpinChange(spin);
}

void Headless::Append(Pane pane, std::string_view line) {
  panes_[static_cast<int>(pane)].emplace_back(line);
}

}  // namespace ui
