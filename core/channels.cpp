/*
 * Counts ticks in the run's context and shows the count at multiples of step, so step must not be
 * 0.
 */
#include "core/channels.h"

#include "core/context.h"

namespace core {

bool Counting(const Context& run, const Progress& p) {
  return p.Refresh() && run.Verbose;
}

void ShowProgress(Context& run, Progress& p, int32_t step) {
  if (!Counting(run, p)) return;
  ++run.IterCount;
  if (run.IterCount % step == 0) p.Show(run.IterCount);
}

}  // namespace core
