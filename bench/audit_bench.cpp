// The audit and the explanation beside the placement they check, on the automatic run's
// populations, and the audit of a national population (1000000 students naming 112 of 927
// schools) on one thread and on all cores, also with a minimum at every school and seats
// reserved for three categories under each tie rule:  audit_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "audit/audit.h"
#include "core/generator.h"
#include "core/parallel.h"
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

constexpr int32_t kNationalStudents = 1000000;
constexpr int32_t kNationalChoices = 112;
constexpr int32_t kNationalSchools = 927;

// Scores bunched in the middle of 1000..20000, schools named by a popularity that falls with
// their number, and seats for seven students in ten, more at the popular schools: placed once,
// on first use.
const core::Tables& National() {
  static const std::unique_ptr<core::Tables> made = [] {
    auto t = std::make_unique<core::Tables>();
    const int32_t n = kNationalStudents, ch = kNationalChoices, k = kNationalSchools;
    t->Size(n, static_cast<std::size_t>(n) * (ch + 1) + 1, k);
    t->TotStud = n;
    t->TotCh = ch + 1;
    t->TotSch = k;
    std::vector<double> weight(static_cast<std::size_t>(k) + 1);
    for (int32_t c = 1; c <= k; ++c) weight[static_cast<std::size_t>(c)] = 1.0 / std::sqrt(c);
    const double sum = std::accumulate(weight.begin(), weight.end(), 0.0);
    std::vector<double> upTo(weight.size());
    std::partial_sum(weight.begin(), weight.end(), upTo.begin());
    for (int32_t c = 1; c <= k; ++c)
      t->Sch[c].Seats = static_cast<uint16_t>(
          std::clamp(0.7 * n * weight[static_cast<std::size_t>(c)] / sum, 10.0, 65535.0));
    uint32_t seed = 2026;
    auto unit = [&] { return core::NextRandom(seed, 1u << 30) / double(1u << 30); };
    for (int32_t i = 1; i <= n; ++i) {
      core::TStudRec& st = t->Stud[i];
      st.Score = static_cast<uint16_t>(1000 + 19000 * (unit() + unit() + unit()) / 3);
      st.First = static_cast<uint32_t>(i - 1) * (ch + 1);
      uint16_t* choice = t->Choice(i);
      for (int32_t a = 1; a <= ch; ++a)
        choice[a] = static_cast<uint16_t>(
            std::upper_bound(upTo.begin() + 1, upTo.end(), unit() * sum) - upTo.begin());
      for (int32_t a = 1; a <= ch; ++a) choice[a] = std::min<uint16_t>(choice[a], k);
      choice[ch + 1] = 0;
      t->Rank[i] = {st.Score, i, 0};
    }
    core::Crew crew;
    core::Context run{0, 0, false, core::Executor(0, &crew)};
    core::Silent q;
    core::QSortStud(*t, run, q, 1, n);
    core::PlaceStudents(*t, q);
    core::SumSchools(*t);
    return t;
  }();
  return *made;
}

// range(0): threads, 0 = one per core.
void AuditNational(benchmark::State& state) {
  const core::Tables& t = National();
  core::Crew crew;
  const core::Executor exec(static_cast<int32_t>(state.range(0)), &crew);
  for (auto _ : state) {
    const audit::Result r = audit::Check(t, {}, exec);
    if (r.total != 0) state.SkipWithError("violations found");
  }
  state.counters["admitted"] = static_cast<double>(t.TotAdmitted);
}

BENCHMARK(AuditNational)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The national population with a minimum at every school (3000..9000) and three categories of
// three students in ten together, each with a twentieth of every school's seats reserved, placed
// under the tie rule range(1) once; range(0): threads, 0 = one per core.
void AuditNationalRules(benchmark::State& state) {
  const auto ties = static_cast<core::TieRule>(state.range(1));
  static std::unique_ptr<core::Tables> placed[3];
  std::unique_ptr<core::Tables>& t = placed[static_cast<std::size_t>(state.range(1))];
  if (!t) {
    t = std::make_unique<core::Tables>(National().Copy());
    const int32_t k = t->TotSch;
    uint32_t seed = 7;
    for (int32_t c = 1; c <= k; ++c)
      t->Sch[c].MinScore = static_cast<uint16_t>(core::RandRange(seed, 3000, 9000));
    t->Categories = {"a", "b", "c"};
    t->Pools.Resize(static_cast<std::size_t>(k) * 3 + 1);
    t->PoolBegin.Resize(static_cast<std::size_t>(k) + 2);
    for (int32_t c = 1; c <= k + 1; ++c) t->PoolBegin[c] = (c - 1) * 3 + 1;
    for (int32_t c = 1; c <= k; ++c) {
      const auto seats = static_cast<uint16_t>(std::max(1, t->Sch[c].Seats / 20));
      for (uint8_t q = 1; q <= 3; ++q)
        t->Pools[static_cast<std::size_t>((c - 1) * 3 + q)] = {
            static_cast<uint16_t>(c), q, seats, 0, 0, 0, 0};
    }
    for (int32_t i = 1; i <= t->TotStud; ++i)
      t->Stud[i].Category =
          static_cast<uint8_t>(core::NextRandom(seed, 10) < 3 ? 1 + core::NextRandom(seed, 3) : 0);
    core::Silent q;
    core::ClearPlacement(*t);
    core::PlaceStudents(*t, core::Rules{ties, 0}, q);
    core::SumSchools(*t);
  }
  core::Crew crew;
  const core::Executor exec(static_cast<int32_t>(state.range(0)), &crew);
  for (auto _ : state) {
    const audit::Result r = audit::Check(*t, {ties, 0}, exec);
    if (r.total != 0) state.SkipWithError("violations found");
  }
}

BENCHMARK(AuditNationalRules)
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
