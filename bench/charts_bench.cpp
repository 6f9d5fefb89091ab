// From a finished placement to the drawn charts, offscreen:  charts_bench [benchmark options]
// Two placed populations take turns, so that every round draws new figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QTabWidget>
#include <memory>

#include "report/charts.h"
#include "ui/qt/charts.h"

namespace {

std::unique_ptr<core::Engine> Placed(const benchmark::State& state, int skip) {
  auto e = std::make_unique<core::Engine>();
  core::Silent q;
  const auto students = static_cast<int32_t>(state.range(0));
  const auto choices = static_cast<int32_t>(state.range(1));
  for (int i = 0; i <= skip; ++i) e->Init(students, choices, q);
  e->Sort(q);
  e->Place(q);
  return e;
}

// The figures worked out, the series filled and the window painted with the tab on show;
// with all = 1 every tab is painted in turn.
void Redraw(benchmark::State& state) {
  const std::unique_ptr<core::Engine> years[] = {Placed(state, 0), Placed(state, 1)};
  ui::ChartsWindow w;
  w.resize(960, 620);
  w.show();
  QApplication::processEvents();
  const bool all = state.range(2) != 0;
  int turn = 0;
  for (auto _ : state) {
    const core::Engine& e = *years[turn++ % 2];
    w.Show(report::Charts(e), 2000, 1, 1, e.Tables().Stud[1].Score);
    for (int tab = 0; tab < ui::ChartsWindow::kTabs; ++tab) {
      if (all) w.Tabs()->setCurrentIndex(tab);
      QApplication::processEvents();
      benchmark::DoNotOptimize(w.grab());
      if (!all) break;
    }
  }
}

// The figures alone.
void Figures(benchmark::State& state) {
  const std::unique_ptr<core::Engine> e = Placed(state, 0);
  for (auto _ : state) benchmark::DoNotOptimize(report::Charts(*e));
}

BENCHMARK(Redraw)
    ->ArgNames({"students", "choices", "all"})
    ->Args({200000, 100, 0})
    ->Args({200000, 100, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Figures)
    ->ArgNames({"students", "choices"})
    ->Args({200000, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
