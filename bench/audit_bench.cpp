// The audit and the explanation beside the placement they check, on the automatic run's
// populations:  audit_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <memory>

#include "audit/audit.h"
#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"

namespace {

// The first population after program start, initialised and sorted.
std::unique_ptr<core::Tables> Sorted(const benchmark::State& state) {
  auto t = std::make_unique<core::Tables>();
  const auto students = static_cast<int32_t>(state.range(0));
  const auto choices = static_cast<int32_t>(state.range(1));
  t->Size(students, static_cast<std::size_t>(students) * static_cast<std::size_t>(choices) + 1,
          core::GenSch);
  t->TotStud = students;
  t->TotCh = choices;
  core::Silent q;
  core::Context run{0, 0, false, core::Executor(0, nullptr)};
  core::InitStudents(*t, run, q);
  core::InitSchools(*t, run);
  core::QSortStud(*t, run, q, 1, t->TotStud);
  return t;
}

void Place(benchmark::State& state) {
  const auto sorted = Sorted(state);
  core::Tables t;
  core::Silent q;
  for (auto _ : state) {
    state.PauseTiming();
    t = sorted->Copy();
    state.ResumeTiming();
    core::PlaceStudents(t, q);
  }
}

void Audit(benchmark::State& state) {
  const auto t = Sorted(state);
  core::Silent q;
  core::PlaceStudents(*t, q);
  for (auto _ : state) {
    const audit::Result r = audit::Check(*t);
    if (r.total != 0) state.SkipWithError("violations found");
  }
}

void Explain(benchmark::State& state) {
  const auto t = Sorted(state);
  core::Silent q;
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
