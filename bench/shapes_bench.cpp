// A population of a national shape through every step, beside the straightforward build where it
// has one (the reference's sort and placement) and beside reading and writing the same bytes:
//   shapes_bench [--shape=NAME] [--dir=FOLDER] [--threads=N] [benchmark options]
// NAME is one of make_population's shapes (largest by default); FOLDER takes its files, /tmp by
// default.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "bench/shapes.h"
#include "core/engine.h"
#include "core/placement.h"
#include "core/sort.h"
#include "io/atomic.h"
#include "io/population.h"
#include "reference/reference.h"

namespace {

int32_t gThreads = 0;

// The population the benchmarks share. It is generated, saved and loaded back, so that the engine
// holds what a load leaves and the files exist for the reading benchmarks. The engine takes
// gThreads as it is constructed, so the option must be read before a Setup is made.
struct Setup {
  std::string dir;
  core::Engine engine{gThreads};
  core::Tables unsorted;  // as a load leaves it

  Setup(const shapes::Shape& shape, std::string folder)
      : dir(std::move(folder) + "/placesim-shapes-bench") {
    core::Status s = io::SavePopulation(dir, shapes::Make(shape, engine.Exec()), engine.Exec());
    if (s.ok()) s = io::LoadPopulation(dir, engine);
    if (!s.ok()) {
      std::fprintf(stderr, "%s\n", s.English().c_str());
      std::exit(1);
    }
    // A copy of its own, because Audit later sorts and places the engine's tables.
    unsorted = engine.Tables().Copy();
  }
  ~Setup() { std::filesystem::remove_all(dir); }
  std::string Students() const { return dir + "/students.csv"; }
};

// Points at main's Setup, and is set before the benchmarks run; they take no arguments through
// which it could be passed.
Setup* gSetup = nullptr;

// Called after the timed loop: the iteration count is final only then, and an exported file exists
// only then.
void Bytes(benchmark::State& state, const std::string& file) {
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(file)) *
                          state.iterations());
}

void Load(benchmark::State& state) {
  core::Engine engine(gThreads);
  for (auto _ : state) benchmark::DoNotOptimize(io::LoadPopulation(gSetup->dir, engine));
  Bytes(state, gSetup->Students());
}

void ReadSameBytes(benchmark::State& state) {
  // A buffer of 1 MiB, reused for each read; the loop ends at the end of the file or at an error.
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    const int fd = open(gSetup->Students().c_str(), O_RDONLY);
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) benchmark::DoNotOptimize(n);
    close(fd);
  }
  Bytes(state, gSetup->Students());
}

// The steps run on tables of their own, from the population as loaded.
template <bool Fast>
void Sort(benchmark::State& state) {
  core::Tables t;
  core::Context run{0, 0, false, gSetup->engine.Exec()};
  core::Silent q;
  for (auto _ : state) {
    // Copying the tables is left out of the time. Without a fresh copy, every iteration after the
    // first would sort rows that are already sorted.
    state.PauseTiming();
    t = gSetup->unsorted.Copy();
    state.ResumeTiming();
    if (Fast)
      core::QSortStud(t, run, q, 1, t.TotStud);
    else
      reference::QSortStud(t, run, q, 1, t.TotStud);
  }
}

template <bool Fast>
void Place(benchmark::State& state) {
  // Sorted once, by the fast sort in both variants, so that both placements start from identical
  // tables.
  core::Tables sorted = gSetup->unsorted.Copy(), t;
  core::Context run{0, 0, false, gSetup->engine.Exec()};
  core::Silent q;
  core::QSortStud(sorted, run, q, 1, sorted.TotStud);
  for (auto _ : state) {
    state.PauseTiming();
    t = sorted.Copy();
    state.ResumeTiming();
    if (Fast)
      core::PlaceStudents(t, q);
    else
      reference::PlaceStudents(t, q);
  }
}

void Audit(benchmark::State& state) {
  // Works on the shared engine itself, so the benchmarks that run after it see sorted and placed
  // tables. The timed loop only checks; the sort and the placement stay outside it.
  core::Silent q;
  gSetup->engine.Sort(q);
  gSetup->engine.Place(q);
  for (auto _ : state) {
    const audit::Result r =
        audit::Check(gSetup->engine.Tables(), gSetup->engine.PlacedRules(), gSetup->engine.Exec());
    if (r.total != 0) state.SkipWithError("violations found");
  }
}

void Save(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        io::SavePopulation(gSetup->dir, gSetup->engine.Tables(), gSetup->engine.Exec()));
  Bytes(state, gSetup->Students());
}

// The two files a save writes, as a set with the same flushes, from bytes made beforehand.
void WriteSameBytes(benchmark::State& state) {
  // Both files' contents are in memory before the loop, so the time holds the writing and not the
  // formatting that Save also pays for.
  std::ifstream in(gSetup->dir + "/schools.csv", std::ios::binary);
  const std::string schools{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string bytes = io::StudentsCsv(gSetup->engine.Tables());
  for (auto _ : state)
    benchmark::DoNotOptimize(io::WriteSet(
        gSetup->dir, {{"schools.csv", io::Once(schools)}, {"students.csv", io::Once(bytes)}}));
  Bytes(state, gSetup->Students());
}

// The rate counts the students' results alone, not the other files an export writes.
void Export(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(io::ExportResults(gSetup->dir, gSetup->engine));
  Bytes(state, gSetup->dir + "/results-students.csv");
}

// Wall time, because the work is spread over threads and the main thread's processor time would
// leave the workers out.
void Ms(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Registration order is also the order of running, which puts Audit's placement before Save and
// Export.
BENCHMARK(Load)->Apply(Ms);
BENCHMARK(ReadSameBytes)->Apply(Ms);
BENCHMARK(Sort<false>)->Name("Sort/reference")->Apply(Ms);
BENCHMARK(Sort<true>)->Name("Sort/fast")->Apply(Ms);
BENCHMARK(Place<false>)->Name("Place/reference")->Apply(Ms);
BENCHMARK(Place<true>)->Name("Place/fast")->Apply(Ms);
BENCHMARK(Audit)->Apply(Ms);
BENCHMARK(Save)->Apply(Ms);
BENCHMARK(WriteSameBytes)->Apply(Ms);
BENCHMARK(Export)->Apply(Ms);

}  // namespace

int main(int argc, char** argv) {
  std::string dir = std::filesystem::temp_directory_path().string();
  std::string name = "largest";
  // What is not one of this program's own options, the program name included, goes on to the
  // benchmark library.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dir=", 6) == 0)
      dir = argv[i] + 6;
    else if (std::strncmp(argv[i], "--shape=", 8) == 0)
      name = argv[i] + 8;
    else if (std::strncmp(argv[i], "--threads=", 10) == 0)
      gThreads = std::atoi(argv[i] + 10);
    else
      rest.push_back(argv[i]);
  }
  const shapes::Shape* shape = shapes::Find(name);
  if (!shape) {
    std::fprintf(stderr, "shapes_bench: no shape %s\n", name.c_str());
    return 2;
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  // Built after the options are read, and outlives the runs; its destructor removes the folder
  // when main returns.
  Setup setup(*shape, dir);
  gSetup = &setup;
  std::printf("%.*s: %d students x %d choices, %d schools\n", static_cast<int>(shape->name.size()),
              shape->name.data(), shape->students, shape->choices, shape->schools);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  // Linux gives the peak in KiB. It covers the whole process, with the generation of the
  // population and every copy of the tables.
  std::printf("peak resident memory of the benchmark: %.0f MiB\n",
              static_cast<double>(use.ru_maxrss) / 1024);
  return 0;
}
