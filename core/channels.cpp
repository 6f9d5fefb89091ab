#include "core/channels.h"

#include "core/tables.h"

namespace core {

void ShowProgress(Tables& t, Progress& p, int32_t step) {
  if (!p.Refresh() || !t.Verbose) return;
  ++t.IterCount;
  if (t.IterCount % step == 0) p.Show(t.IterCount);
}

}  // namespace core
