// Many years at the defaults: the years run beside the straightforward way, N automatic runs one
// after another on one thread with the reference steps. The reference is measured on fewer years
// and scaled, since a year costs it the same whatever N is.
//   years_bench [--threads=N] [benchmark options]
// --threads=N: the years run's threads (by default one per core this process may use).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "bench/flags.h"
#include "core/engine.h"
#include "reference/reference.h"
#include "reference/steps.h"
#include "years/years.h"

namespace {

constexpr years::Size kSize{100000, 30};
int32_t gThreads = 0;

double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The automatic run n times on one set of tables, the generator going on from one to the next,
// each year's figures kept as the years run keeps them.
void AutoRuns(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  auto t = std::make_unique<core::Tables>();
  SizeFor(*t, kSize.students, kSize.choices);
  core::Context run;
  core::Silent q;
  for (auto _ : state) {
    years::Results out(kSize, n, core::GenSch);
    run.RandSeed = 0;
    for (int32_t y = 1; y <= n; ++y) {
      Reference::Init(*t, run, q);
      run.IterCount = 0;
      Reference::Sort(*t, run, q);
      Reference::Place(*t, q);
      core::SumSchools(*t);
      for (uint16_t c = 1; c <= t->TotSch; ++c) t->SchRank[c] = {t->Sch[c].Base, c};
      reference::QSortSch(*t, run, q, 1, static_cast<uint16_t>(t->TotSch));
      for (uint16_t c = 1; c <= t->TotSch; ++c) {
        const core::TSchRec& s = t->Sch[c];
        out.At(y, c) = {s.Seats, s.Count, s.Base, s.Top};
      }
    }
    benchmark::DoNotOptimize(out);
  }
  state.counters["years"] = n;
}
BENCHMARK(AutoRuns)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void Years(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(years::Run(kSize, n, {}, gThreads));
  state.counters["years"] = n;
  state.counters["peak_MiB"] = PeakMiB();  // of the process so far: run one size alone for it
}
BENCHMARK(Years)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(Years)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The console output, then each median per year and the reference's per-year time scaled to N.
class Table : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name != "median" && r.run_type == Run::RT_Aggregate) continue;
      const double n = r.counters.at("years");
      const double perYear = r.GetAdjustedRealTime() / n;
      if (r.run_name.function_name == "AutoRuns")
        reference_ = perYear;
      else
        fast_.push_back({n, r.GetAdjustedRealTime()});
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nms, %d cores, years run threads: %s; reference %.2f ms a year\n", core::Cores(),
                gThreads ? std::to_string(gThreads).c_str() : "one per core", reference_);
    std::printf("%8s %14s %10s %10s %8s\n", "years", "reference", "fast", "per year", "ratio");
    for (const auto& [n, ms] : fast_)
      std::printf("%8.0f %14.1f %10.1f %10.3f %7.1fx\n", n, reference_ * n, ms, ms / n,
                  reference_ * n / ms);
  }

 private:
  double reference_ = 0;
  std::vector<std::pair<double, double>> fast_;
};

}  // namespace

int main(int argc, char** argv) {
  Table table;
  return RunWithThreads(argc, argv, gThreads, table);
}
