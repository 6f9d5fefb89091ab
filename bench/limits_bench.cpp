// The placement by limits on the worst crowds and on generated populations with rules, beside
// today's placement; and the work the eviction process does, to calibrate a budget for it.
//   limits_bench [benchmark options]
// Calibrate* run once each: their counters are the figures, their times only what one took.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "budgeted.h"
#include "core/engine.h"
#include "core/generator.h"
#include "core/limits.h"
#include "core/placement.h"
#include "crowd.h"

namespace {

// Distinct for distinct k, in no relation to the ranking.
uint32_t Lottery(int32_t k) {
  return static_cast<uint32_t>(k) * 2654435761u;
}

core::TieRule Rule(int64_t r) {
  return static_cast<core::TieRule>(r);
}

double PerUnit(int64_t work, int64_t units) {
  return static_cast<double>(work) / static_cast<double>(units);
}

// A ranked population and its problem, with every student's lottery number.
struct Ranked {
  core::TablesPtr t = core::Tables::Create();
  std::optional<crowd::Problem> problem;

  void Adopt() {
    problem.emplace(*t);
    auto& students = problem->Students();
    for (size_t k = 0; k < students.size(); ++k)
      students[k].lottery = Lottery(static_cast<int32_t>(k));
  }
};

// The reported recipes: arguments kind (0 distinct lists, 1 repeated), students, tie rule.
void Crowd(benchmark::State& state) {
  Ranked r;
  const auto n = static_cast<int32_t>(state.range(1));
  crowd::Fill(*r.t, static_cast<crowd::Lists>(state.range(0)), n, 1);
  r.Adopt();
  core::LimitProblem p = r.problem->Get();
  p.ties = Rule(state.range(2));
  int64_t work = 0;
  for (auto _ : state) {
    const core::LimitResult out = core::PlaceByLimits(p);
    work = out.work;
    benchmark::DoNotOptimize(out.list.data());
  }
  state.counters["work/entries"] = PerUnit(work, crowd::Entries(*r.t));
}
BENCHMARK(Crowd)
    ->ArgsProduct({{0, 1}, {6000, 200000}, {0, 1, 2}})
    ->ArgNames({"repeated", "students", "rule"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// One score, 20000 schools of one seat and 8 categories with a pool of one seat at every
// school, 250 entries each: every round meets a crowd, and the lists are read to their end.
void Extreme(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  constexpr int32_t kSchools = core::MaxLimitSchools, kCats = core::MaxLimitCategories;
  constexpr int32_t kEntries = core::MaxLimitEntries;
  std::mt19937 rng(3);
  std::vector<uint16_t> lists(static_cast<size_t>(n) * (kEntries + 2));
  std::vector<core::LimitStudent> students(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    uint16_t* list = &lists[static_cast<size_t>(i) * (kEntries + 2)];
    for (int32_t j = 1; j <= kEntries; ++j) list[j] = static_cast<uint16_t>(1 + rng() % kSchools);
    students[static_cast<size_t>(i)] = {1500, static_cast<uint8_t>(i % (kCats + 1)), Lottery(i),
                                        list};
  }
  const std::vector<uint16_t> seats(kSchools + 1, 1), pools(kSchools * kCats, 1);
  const core::LimitProblem p{students, kSchools, seats, {}, kCats, pools, Rule(state.range(1))};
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

// A generated population, the same every time, with rules laid over it: a minimum of
// 1000..1600 at every school, and 3 categories of 10 % of the students each, with a pool of
// 2..10 % of the seats for each at every school.
struct Generated {
  core::Engine engine{0, true};
  std::optional<crowd::Problem> plain;
  std::vector<core::LimitStudent> sorted;  // the same students with their categories
  std::vector<uint16_t> minScore, pools;
  int32_t students, choices;
  core::Silent quiet;

  Generated(int32_t n, int32_t m) : students(n), choices(m) {
    Reset();
    plain.emplace(engine.Tables());
    std::mt19937 rng(7);
    sorted = plain->Students();
    for (size_t k = 0; k < sorted.size(); ++k) {
      sorted[k].lottery = Lottery(static_cast<int32_t>(k));
      const auto d = static_cast<uint8_t>(rng() % 10);
      sorted[k].category = static_cast<uint8_t>(d < 7 ? 0 : d - 6);
    }
    const core::Tables& t = engine.Tables();
    minScore.assign(static_cast<size_t>(t.TotSch) + 1, 0);
    pools.assign(static_cast<size_t>(t.TotSch) * 3, 0);
    for (int32_t c = 1; c <= t.TotSch; ++c) {
      minScore[static_cast<size_t>(c)] = static_cast<uint16_t>(1000 + rng() % 601);
      for (int32_t k = 0; k < 3; ++k)
        pools[static_cast<size_t>((c - 1) * 3 + k)] =
            static_cast<uint16_t>(t.Sch[c].Seats * (2 + rng() % 9) / 100);
    }
  }

  // The population again from the generator's start, as each run finds the tables.
  void Reset() {
    engine.Tables().RandSeed = 0;
    engine.Init(students, choices, quiet);
    engine.Sort(quiet);
  }

  core::LimitProblem Problem(bool rules, core::TieRule ties) const {
    core::LimitProblem p = plain->Get();
    p.ties = ties;
    if (rules) {
      p.students = sorted;
      p.minScore = minScore;
      p.categories = 3;
      p.poolSeats = pools;
    }
    return p;
  }
};

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({100000, 30})->Args({200000, 100});
  b->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();
}

// Today's placement, no rules.
void Place(benchmark::State& state) {
  Generated g(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    g.Reset();
    state.ResumeTiming();
    core::PlaceStudents(g.engine.Tables(), g.quiet);
  }
}
BENCHMARK(Place)->Apply(Sizes);

// By limits: argument 2 is the tie rule, or 3 for no rules at all.
void Limits(benchmark::State& state) {
  Generated g(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const bool rules = state.range(2) != 3;
  const core::LimitProblem p = g.Problem(rules, Rule(rules ? state.range(2) : 0));
  int64_t work = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.Reset();
    state.ResumeTiming();
    const core::LimitResult out = core::PlaceByLimits(p);
    work = out.work;
    benchmark::DoNotOptimize(out.list.data());
  }
  state.counters["work/entries"] = PerUnit(work, crowd::Entries(g.engine.Tables()));
}
BENCHMARK(Limits)
    ->ArgsProduct({{100000}, {30}, {3, 0, 1, 2}})
    ->ArgsProduct({{200000}, {100}, {3, 0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void Counters(benchmark::State& state, const budgeted::Work& w, int64_t units) {
  state.counters["finished"] = w.finished ? 1 : 0;
  state.counters["visits/unit"] = PerUnit(w.visits, units);
  state.counters["tries/unit"] = PerUnit(w.tries, units);
  state.counters["evictions/unit"] = PerUnit(w.evictions, units);
  state.counters["work/unit"] = PerUnit(w.Total(), units);
}

// The eviction process's work on a generated population (students, choices, which
// initialisation of the generator's sequence), per unit of students + list entries.
void CalibrateGenerated(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0)), m = static_cast<int32_t>(state.range(1));
  core::Engine e(0, false);
  core::Silent quiet;
  e.Tables().RandSeed =
      core::Advance(0, core::DrawsOfPopulation(n, m) * static_cast<uint64_t>(state.range(2) - 1));
  e.Init(n, m, quiet);
  e.Sort(quiet);
  budgeted::Work w;
  for (auto _ : state) w = budgeted::Place(e.Tables(), std::numeric_limits<int64_t>::max());
  Counters(state, w, n + crowd::Entries(e.Tables()));
}
BENCHMARK(CalibrateGenerated)
    ->ArgsProduct({{5000}, {10}, {1, 2, 10, 100}})
    ->ArgsProduct({{20000, 50000}, {30, 60}, {1, 2, 10, 100}})
    ->ArgsProduct({{100000}, {10, 30, 100}, {1, 2, 10, 100}})
    ->ArgsProduct({{150000}, {60}, {1, 2, 10, 100}})
    ->ArgsProduct({{200000}, {30, 100}, {1, 2, 10, 100}})
    ->ArgNames({"students", "choices", "init"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same on the reported recipes (kind, students, seed), stopped at budget times the units.
void CalibrateCrowd(benchmark::State& state) {
  auto t = core::Tables::Create();
  const auto n = static_cast<int32_t>(state.range(1));
  crowd::Fill(*t, static_cast<crowd::Lists>(state.range(0)), n,
              static_cast<uint32_t>(state.range(2)));
  const int64_t units = n + crowd::Entries(*t);
  budgeted::Work w;
  for (auto _ : state) w = budgeted::Place(*t, state.range(3) * units);
  Counters(state, w, units);
}
BENCHMARK(CalibrateCrowd)
    ->ArgsProduct({{0, 1}, {1000, 3000, 6000, 20000}, {1, 2, 3, 4, 5, 6, 7, 8}, {10}})
    ->ArgNames({"repeated", "students", "seed", "budget"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
