#pragma once

#include <cstdint>

#include "core/parallel.h"

namespace core {

// What a run carries beside its population: the generator's state, the progress counter, whether
// the steps report, and the threads they may use. An engine owns one; nothing else writes it.
struct Context {
  uint32_t RandSeed = 0;
  int32_t IterCount = 0;
  bool Verbose = false;
  Executor Exec;
};

}  // namespace core
