// Saving, exporting and loading the largest population, beside writing and reading the same
// bytes.
//   io_bench [--dir=FOLDER] [benchmark options]   (FOLDER: where the files go, /tmp by default)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/engine.h"
#include "io/atomic.h"
#include "io/population.h"

namespace {

// One folder and one engine serve all the benchmarks. Saving here, before any of them runs, means
// Load and ReadSameBytes find their files even when a filter picks them alone.
struct Setup {
  std::string dir;
  core::Engine engine;

  explicit Setup(std::string folder) : dir(std::move(folder) + "/placesim-io-bench") {
    core::Silent silent;
    engine.Init(core::GenMaxStud, core::GenMaxCh, silent);
    if (const core::Status s = io::SavePopulation(dir, engine.Tables(), engine.Exec()); !s.ok()) {
      std::fprintf(stderr, "%s\n", s.English().c_str());
      std::exit(1);
    }
    // Export needs a finished placement, so the engine is sorted and placed once here, outside any
    // timing.
    engine.Sort(silent);
    engine.Place(silent);
  }
  // Deletes the whole tree, hence the subfolder added to the given path: FOLDER itself and its
  // other contents stay.
  ~Setup() { std::filesystem::remove_all(dir); }
  std::string Students() const { return dir + "/students.csv"; }
};

// Points at main's local, set before the benchmarks run, as they receive nothing but their State.
Setup* gSetup = nullptr;

// Takes the bytes of one iteration: 20 MB over 5 iterations is reported as 100 MB processed.
void Counters(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void Save(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        io::SavePopulation(gSetup->dir, gSetup->engine.Tables(), gSetup->engine.Exec()));
  // Counts the students' file only, as WriteSameBytes does, so the two rates compare.
  Counters(state, std::filesystem::file_size(gSetup->Students()));
}

// The two files a save writes, as a set with the same flushes, from bytes made beforehand.
void WriteSameBytes(benchmark::State& state) {
  // Read back from the folder before the loop, so neither this nor building the students' text is
  // timed.
  std::ifstream in(gSetup->dir + "/schools.csv", std::ios::binary);
  const std::string schools{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string bytes = io::StudentsCsv(gSetup->engine.Tables());
  for (auto _ : state)
    benchmark::DoNotOptimize(io::WriteSet(
        gSetup->dir, {{"schools.csv", io::Once(schools)}, {"students.csv", io::Once(bytes)}}));
  Counters(state, bytes.size());
}

// The engine is kept between iterations, so every load after the first goes into one already
// filled.
void Load(benchmark::State& state) {
  core::Engine engine;
  for (auto _ : state) benchmark::DoNotOptimize(io::LoadPopulation(gSetup->dir, engine));
  Counters(state, std::filesystem::file_size(gSetup->Students()));
}

// The placement's two files, the students' written as they are made.
void Export(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(io::ExportResults(gSetup->dir, gSetup->engine));
  // Taken after the loop, since the export itself makes this file.
  Counters(state, std::filesystem::file_size(gSetup->dir + "/results-students.csv"));
}

void ReadSameBytes(benchmark::State& state) {
  std::vector<char> buf(64 * 1024);
  std::size_t total = 0;
  for (auto _ : state) {
    const int fd = open(gSetup->Students().c_str(), O_RDONLY);
    // Reset on each pass, so that the counter gets the size of one reading, not the sum.
    total = 0;
    // Ends at 0, the end of the file, and at -1, an error.
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;)
      total += static_cast<std::size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  Counters(state, total);
}

// Wall time, because waiting for the disk does not show in CPU time.
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string dir = std::filesystem::temp_directory_path().string();
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    // The last --dir= wins; argv[0] lands in rest, where the library expects the program's name.
    if (std::strncmp(argv[i], "--dir=", 6) == 0)
      dir = argv[i] + 6;
    else
      rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  Setup setup(dir);
  gSetup = &setup;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
