#include "core/tables.h"

#include <cstdlib>
#include <new>
#include <type_traits>

namespace core {

static_assert(std::is_trivially_default_constructible_v<Tables>);

TablesPtr Tables::Create() {
  // calloc hands back fresh zero pages for a block this size; C++20 starts the lifetime of an
  // implicit-lifetime aggregate in it, so nothing is written until a run needs it.
  void* p = std::calloc(1, sizeof(Tables));
  if (!p) throw std::bad_alloc();
  return TablesPtr(static_cast<Tables*>(p), [](Tables* t) { std::free(t); });
}

bool Placed(const Tables& t) {
  for (int c = 1; c <= MaxSch; ++c)
    if (t.Sch[c].Count > 0) return true;
  return false;
}

}  // namespace core
