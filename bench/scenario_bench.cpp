// Questions about a population at the defaults: years drawn from a loaded population beside
// generated ones, one applicant's list over those years beside the years run itself, and his
// list in one placement (what the window redraws on every change).
//   scenario_bench [--threads=N] [benchmark options]
// --threads=N: the years runs' threads (by default one per core this process may use).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/flags.h"
#include "core/engine.h"
#include "scenario/try.h"
#include "years/years.h"

namespace {

int32_t gThreads = 0;

// The applicant of the README's example: five schools from the middle of the bases.
core::Applicant Applicant() {
  return {"", 1600, 0, {130, 152, 106, 20, 278}};
}

// The first generated population at that size, placed, as a load of its saved files leaves it.
std::unique_ptr<core::Engine> Placed(int32_t students, int32_t choices) {
  auto e = std::make_unique<core::Engine>();
  core::Silent quiet;
  e->Init(students, choices, quiet);
  e->Sort(quiet);
  e->Place(quiet);
  return e;
}

const years::Results& YearsOf(int32_t n) {
  static std::map<int32_t, years::Results> kept;
  auto at = kept.find(n);
  if (at == kept.end()) at = kept.emplace(n, *years::Run({100000, 30}, n, {}, gThreads)).first;
  return at->second;
}

void GeneratedYears(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(years::Run({100000, 30}, n, {}, gThreads));
}
BENCHMARK(GeneratedYears)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void DrawnYears(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const years::Source source =
      years::Drawn(std::shared_ptr<const core::Engine>(Placed(100000, 30)));
  for (auto _ : state) benchmark::DoNotOptimize(years::Run(source, n, {}, gThreads));
}
BENCHMARK(DrawnYears)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void TryOverYears(benchmark::State& state) {
  const years::Results& r = YearsOf(static_cast<int32_t>(state.range(0)));
  const core::Applicant a = Applicant();
  for (auto _ : state) benchmark::DoNotOptimize(scenario::TryYears(r, a, {}, gThreads));
}
BENCHMARK(TryOverYears)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// One placement with him, on a scratch engine that keeps its tables from one change to the next.
void TryInPlacement(benchmark::State& state) {
  const std::unique_ptr<core::Engine> current =
      Placed(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  core::Engine scratch;
  const core::Applicant a = Applicant();
  for (auto _ : state) benchmark::DoNotOptimize(scenario::TryPlacement(*current, a, scratch));
}
BENCHMARK(TryInPlacement)
    ->Args({100000, 30})
    ->Args({200000, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7);

// The console output, then the medians side by side.
class Table : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        median_[r.run_name.function_name] = r.GetAdjustedRealTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto at = [this](const char* name) {
      const auto it = median_.find(name);
      return it == median_.end() ? 0.0 : it->second;
    };
    std::printf("\nmedians, ms, %d cores, threads: %s\n", core::Cores(),
                gThreads ? std::to_string(gThreads).c_str() : "one per core");
    std::printf("1000 years generated %.1f, drawn %.1f; try over them %.1f (%.2fx the years)\n",
                at("GeneratedYears"), at("DrawnYears"), at("TryOverYears"),
                at("TryOverYears") / at("GeneratedYears"));
  }

 private:
  std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
  Table table;
  return RunWithThreads(argc, argv, gThreads, table);
}
