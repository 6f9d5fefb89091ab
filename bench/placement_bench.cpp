// The placement on the worst populations known and on generated ones with rules, on one thread a
// core as an engine places; the eviction process's work, to calibrate its budget.
//   placement_bench [benchmark options]
// Calibrate* run once each: their counters are the figures, their times only what one took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "core/generator.h"
#include "core/limits.h"
#include "core/parallel.h"
#include "core/placement.h"
#include "crowd.h"

namespace {

// The work of one pass over the students and their lists, what the process's budget counts in.
double Passes(int64_t work, const core::Tables& t) {
  return static_cast<double>(work) /
         static_cast<double>(t.TotStud + static_cast<int64_t>(t.Choices.size() >> 3));
}

// The threads an engine places on: one per core.
const core::Executor& Threads() {
  static core::Crew crew;
  static const core::Executor exec(0, &crew);
  return exec;
}

core::Tables RankedCrowd(int64_t kind, int64_t students, uint32_t seed = 1) {
  core::Tables t =
      crowd::Population(static_cast<crowd::Lists>(kind), static_cast<int32_t>(students), seed);
  crowd::Rank(t);
  return t;
}

// The reported recipes (kind 0: distinct lists, 1: repeated), the whole placement: the process
// until its budget runs out, then the limits.
void Worst(benchmark::State& state) {
  core::Tables t = RankedCrowd(state.range(0), state.range(1));
  core::Silent quiet;
  core::Method how{};
  for (auto _ : state) {
    state.PauseTiming();
    core::ClearPlacement(t);
    state.ResumeTiming();
    how = core::PlaceStudents(t, {}, quiet, Threads());
  }
  state.counters["by_limits"] = how == core::Method::Limits;
}
BENCHMARK(Worst)
    ->ArgsProduct({{0, 1}, {6000, 200000, core::MaxStud}})
    ->ArgNames({"repeated", "students"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The same recipes by limits alone, each tie rule (0 all, 1 none, 2 lottery).
void WorstByLimits(benchmark::State& state) {
  core::Tables t = RankedCrowd(state.range(0), state.range(1));
  core::Silent quiet;
  const core::Rules rules{static_cast<core::TieRule>(state.range(2)), 1};
  for (auto _ : state) core::PlaceByLimits(t, rules, quiet, Threads());
}
BENCHMARK(WorstByLimits)
    ->ArgsProduct({{0, 1}, {6000, 200000}, {0, 1, 2}})
    ->ArgNames({"repeated", "students", "rule"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// One score, MaxSch schools of one seat and MaxCategories categories with a pool of one seat
// at every school, lists of MaxLimitEntries: every round meets a crowd, and the lists are read
// to their end. The solver alone.
void Extreme(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  constexpr int32_t kSchools = core::MaxSch, kCats = core::MaxCategories;
  constexpr int32_t kEntries = core::MaxLimitEntries;
  std::mt19937 rng(3);
  std::vector<uint16_t> lists(static_cast<size_t>(n) * (kEntries + 2));
  std::vector<core::LimitStudent> students(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    uint16_t* list = &lists[static_cast<size_t>(i) * (kEntries + 2)];
    for (int32_t j = 1; j <= kEntries; ++j) list[j] = static_cast<uint16_t>(1 + rng() % kSchools);
    students[static_cast<size_t>(i)] = {1500, static_cast<uint8_t>(i % (kCats + 1)),
                                        static_cast<uint32_t>(i) * 2654435761u, list};
  }
  const std::vector<uint16_t> seats(kSchools + 1, 1), pools(kSchools * kCats, 1);
  const core::LimitProblem p{
      students, kSchools, seats, {}, kCats, pools, static_cast<core::TieRule>(state.range(1))};
  for (auto _ : state) {
    const core::LimitResult out = core::PlaceByLimits(p);
    benchmark::DoNotOptimize(out.list.data());
  }
}
BENCHMARK(Extreme)
    ->ArgsProduct({{6000, 200000}, {0, 1, 2}})
    ->ArgNames({"students", "rule"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// A generated population, ranked, with rules laid over it: a minimum of 1000..1600 at every
// school, and 3 categories of 10 % of the students each, with a pool of 2..10 % of the seats
// for each at every school.
core::Tables WithRules(int32_t n, int32_t m) {
  core::Engine e(0);
  core::Silent quiet;
  e.Init(n, m, quiet);
  e.Sort(quiet);
  core::Tables t = e.Tables().Copy();
  std::mt19937 rng(7);
  t.Categories = {"A", "B", "C"};
  for (int32_t i = 1; i <= n; ++i) {
    const auto d = static_cast<uint8_t>(rng() % 10);
    t.Stud[i].Category = static_cast<uint8_t>(d < 7 ? 0 : d - 6);
  }
  t.Pools.Resize(static_cast<size_t>(t.TotSch) * 3 + 1);
  t.PoolBegin.Resize(static_cast<size_t>(t.TotSch) + 2);
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    t.Sch[c].MinScore = static_cast<uint16_t>(1000 + rng() % 601);
    t.PoolBegin[static_cast<size_t>(c)] = (c - 1) * 3 + 1;
    for (int32_t k = 1; k <= 3; ++k)
      t.Pools[static_cast<size_t>((c - 1) * 3 + k)] = {
          static_cast<uint16_t>(c),
          static_cast<uint8_t>(k),
          static_cast<uint16_t>(t.Sch[c].Seats * (2 + rng() % 9) / 100),
          0,
          0,
          0,
          0};
  }
  t.PoolBegin[static_cast<size_t>(t.TotSch) + 1] = t.TotSch * 3 + 1;
  return t;
}

// Argument 2: the tie rule (0 all, 1 none, 2 lottery), or 3 for the population without rules,
// which the process places.
void Rules(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0)), m = static_cast<int32_t>(state.range(1));
  const bool plain = state.range(2) == 3;
  core::Tables t = WithRules(n, m);
  if (plain) {
    t.Pools.Resize(0);
    t.PoolBegin.Resize(0);
    for (int32_t c = 1; c <= t.TotSch; ++c) t.Sch[c].MinScore = 0;
  }
  const core::Rules rules{static_cast<core::TieRule>(plain ? 0 : state.range(2)), 1};
  core::Silent quiet;
  for (auto _ : state) {
    state.PauseTiming();
    core::ClearPlacement(t);
    state.ResumeTiming();
    core::PlaceStudents(t, rules, quiet, Threads());
  }
}
BENCHMARK(Rules)
    ->ArgsProduct({{100000}, {30}, {3, 0, 1, 2}})
    ->ArgsProduct({{200000}, {100}, {3, 0, 1, 2}})
    ->ArgNames({"students", "choices", "rule"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The process's work on the generated populations of initialisations 1..inits of the
// generator's sequence (students, choices, inits), in passes: its median, 99th percentile and
// largest, and how many times the largest the budget is. The initialisations are shared out
// among threads, each starting from the generator jumped ahead.
void CalibrateGenerated(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0)), m = static_cast<int32_t>(state.range(1));
  const auto inits = static_cast<int32_t>(state.range(2));
  std::vector<double> passes(static_cast<size_t>(inits));
  double margin = 0;
  for (auto _ : state) {
    const int32_t threads = std::max(1, std::min(core::Cores(), 8));
    std::vector<std::thread> crew;
    std::vector<double> least(static_cast<size_t>(threads), 1e300);
    for (int32_t k = 0; k < threads; ++k)
      crew.emplace_back([&, k] {
        core::Engine e(1);
        core::Silent quiet;
        const int32_t lo = inits * k / threads, hi = inits * (k + 1) / threads;
        e.SetSeed(core::Advance(0, core::DrawsOfPopulation(n, m) * static_cast<uint64_t>(lo)));
        for (int32_t i = lo; i < hi; ++i) {
          e.Init(n, m, quiet);
          e.Sort(quiet);
          core::Tables t = e.Tables().Copy();
          const core::Attempt a = core::PlaceStudents(t, quiet, INT64_MAX);
          passes[static_cast<size_t>(i)] = Passes(a.work, t);
          least[static_cast<size_t>(k)] =
              std::min(least[static_cast<size_t>(k)],
                       static_cast<double>(core::ProcessBudget(t)) / static_cast<double>(a.work));
        }
      });
    for (std::thread& th : crew) th.join();
    margin = *std::min_element(least.begin(), least.end());
  }
  std::sort(passes.begin(), passes.end());
  state.counters["median"] = passes[passes.size() / 2];
  state.counters["p99"] = passes[passes.size() * 99 / 100];
  state.counters["max"] = passes.back();
  state.counters["budget/max"] = margin;
}
BENCHMARK(CalibrateGenerated)
    ->Args({5000, 10, 1000})
    ->Args({5000, 100, 1000})
    ->ArgsProduct({{20000, 50000, 100000, 150000}, {10, 30, 60, 100}, {200}})
    ->ArgsProduct({{200000}, {10, 30, 60, 90}, {1000}})
    ->Args({200000, 100, 7500})
    ->ArgNames({"students", "choices", "inits"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The process on the reported recipes (kind, students, seed) until its budget runs out: whether
// it finished, and its work in passes; the time is that of the attempt alone.
void CalibrateCrowd(benchmark::State& state) {
  core::Tables t =
      RankedCrowd(state.range(0), state.range(1), static_cast<uint32_t>(state.range(2)));
  core::Silent quiet;
  core::Attempt a{};
  for (auto _ : state) a = core::PlaceStudents(t, quiet, core::ProcessBudget(t));
  state.counters["finished"] = a.finished;
  state.counters["passes"] = Passes(a.work, t);
}
BENCHMARK(CalibrateCrowd)
    ->ArgsProduct({{0, 1}, {1000, 6000, 20000, 200000}, {1, 2, 3}})
    ->ArgNames({"repeated", "students", "seed"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
