// The three steps and the automatic run, fast beside the reference, with the ratio of medians.
//   placesim_bench [--threads=N] [--no-crew] [benchmark options]
// --no-crew: the fast core's steps start their own threads instead of waking parked ones.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/generator.h"
#include "core/parallel.h"
#include "core/placement.h"
#include "core/sort.h"
#include "reference/reference.h"
#include "reference/steps.h"

namespace {

int32_t gThreads = 0;         // for the fast core; 0 = one per core
core::Crew* gCrew = nullptr;  // the fast core's parked threads, as the program keeps them

// One run's tables and context, sized for the benchmark's population as an engine sizes them.
struct Sim {
  core::Tables t;
  core::Context run;
  explicit Sim(const benchmark::State& state) {
    SizeFor(t, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    run.Exec = core::Executor(gThreads, gCrew);
  }
};

template <typename Steps>
void Init(benchmark::State& state) {
  Sim s(state);
  core::Silent q;
  for (auto _ : state) {
    s.run.RandSeed = 0;
    Steps::Init(s.t, s.run, q);
  }
}

template <typename Steps>
void Sort(benchmark::State& state) {
  Sim s(state);
  core::Silent q;
  Fast::Init(s.t, s.run, q);
  const core::Rows<core::TRankRec> unsorted = s.t.Rank.Copy();
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(unsorted.begin(), unsorted.end(), s.t.Rank.begin());
    state.ResumeTiming();
    Steps::Sort(s.t, s.run, q);
  }
}

template <typename Steps>
void Place(benchmark::State& state) {
  Sim s(state);
  core::Silent q;
  for (auto _ : state) {
    state.PauseTiming();
    s.run.RandSeed = 0;
    Fast::Init(s.t, s.run, q);
    Fast::Sort(s.t, s.run, q);
    state.ResumeTiming();
    Steps::Place(s.t, q);
  }
}

// The three steps as an automatic run after the first makes them: on tables of the same size,
// whose pages the run before has backed. What a first run adds, the whole process's start, is
// measured by timing the program itself.
template <typename Steps>
void Auto(benchmark::State& state) {
  core::Silent q;
  Sim s(state);
  for (auto _ : state) {
    s.run.RandSeed = 0;
    Steps::Init(s.t, s.run, q);
    Steps::Sort(s.t, s.run, q);
    Steps::Place(s.t, q);
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({100000, 30})->Args({200000, 100});
  b->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
  b->UseRealTime();
}

BENCHMARK(Init<Reference>)->Apply(Sizes);
BENCHMARK(Init<Fast>)->Apply(Sizes);
BENCHMARK(Sort<Reference>)->Apply(Sizes);
BENCHMARK(Sort<Fast>)->Apply(Sizes);
BENCHMARK(Place<Reference>)->Apply(Sizes);
BENCHMARK(Place<Fast>)->Apply(Sizes);
BENCHMARK(Auto<Reference>)->Apply(Sizes);
BENCHMARK(Auto<Fast>)->Apply(Sizes);

// Cost against students times choices over the boxes' whole range, with a fitted line.
void Scaling(benchmark::State& state) {
  Auto<Fast>(state);
  state.SetComplexityN(state.range(0) * state.range(1));
}
BENCHMARK(Scaling)
    ->ArgsProduct({{5000, 20000, 50000, 100000, 200000}, {10, 30, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

// The console output, then a table of medians: reference, fast and their ratio.
class Table : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      // Names read "Step<Build>/students/choices/...".
      const std::string name = r.run_name.function_name;
      const auto lt = name.find('<');
      const std::string step = name.substr(0, lt);
      const bool fast = name.find("Fast") != std::string::npos;
      const std::string size = r.run_name.args;
      auto& cell = medians_[{Order(step), step, size}];
      (fast ? cell.second : cell.first) = r.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nmedians in ms, %d cores, fast core threads: %s\n", core::Cores(),
                gThreads ? std::to_string(gThreads).c_str() : "one per core");
    std::printf("%-6s %-12s %10s %10s %8s\n", "step", "size", "reference", "fast", "ratio");
    for (const auto& [key, cell] : medians_) {
      const auto& [order, step, size] = key;
      std::string shown = size;
      for (char& ch : shown)
        if (ch == '/') ch = 'x';
      std::printf("%-6s %-12s %10.2f %10.2f %7.1fx\n", step.c_str(), shown.c_str(), cell.first,
                  cell.second, cell.second > 0 ? cell.first / cell.second : 0.0);
    }
  }

 private:
  static int Order(const std::string& step) {
    return step == "Init" ? 0 : step == "Sort" ? 1 : step == "Place" ? 2 : 3;
  }
  std::map<std::tuple<int, std::string, std::string>, std::pair<double, double>> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  bool crew = true;
  for (int k = 0; k < argc; ++k) {
    if (std::strncmp(argv[k], "--threads=", 10) == 0)
      gThreads = std::atoi(argv[k] + 10);
    else if (std::strcmp(argv[k], "--no-crew") == 0)
      crew = false;
    else
      args.push_back(argv[k]);
  }
  std::optional<core::Crew> helpers;
  if (crew) gCrew = gThreads > 0 ? &helpers.emplace(gThreads - 1) : &helpers.emplace();
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Table table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
}
