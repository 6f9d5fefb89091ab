// The audit and the explanation beside the placement they check, on the automatic run's
// populations:  audit_bench [benchmark options]
#include <benchmark/benchmark.h>

#include "audit/audit.h"
#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"

namespace {

struct Quiet : core::Progress, core::Trace {
  bool Refresh() const override { return false; }
  void Show(int32_t) override {}
  void Evicting(int32_t, int32_t) override {}
  void ExtraAdding(int32_t, uint16_t) override {}
  void Admitted(uint16_t, uint16_t, int32_t, uint16_t, uint16_t) override {}
};

// The first population after program start, initialised and sorted.
core::TablesPtr Sorted(const benchmark::State& state) {
  core::TablesPtr t = core::Tables::Create();
  t->TotStud = static_cast<int32_t>(state.range(0));
  t->TotCh = static_cast<int32_t>(state.range(1));
  Quiet q;
  core::InitStudents(*t, q);
  core::InitSchools(*t);
  core::QSortStud(*t, q, 1, t->TotStud);
  return t;
}

void Place(benchmark::State& state) {
  const core::TablesPtr sorted = Sorted(state);
  core::TablesPtr t = core::Tables::Create();
  Quiet q;
  for (auto _ : state) {
    state.PauseTiming();
    *t = *sorted;
    state.ResumeTiming();
    core::PlaceStudents(*t, q);
  }
}

void Audit(benchmark::State& state) {
  const core::TablesPtr t = Sorted(state);
  Quiet q;
  core::PlaceStudents(*t, q);
  for (auto _ : state) {
    const audit::Result r = audit::Check(*t);
    if (r.total != 0) state.SkipWithError("violations found");
  }
}

void Explain(benchmark::State& state) {
  const core::TablesPtr t = Sorted(state);
  Quiet q;
  core::PlaceStudents(*t, q);
  for (auto _ : state) benchmark::DoNotOptimize(audit::Explain(*t, 1));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({100000, 30})->Args({200000, 100})->Unit(benchmark::kMillisecond);
}

BENCHMARK(Place)->Apply(Sizes);
BENCHMARK(Audit)->Apply(Sizes);
BENCHMARK(Explain)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
