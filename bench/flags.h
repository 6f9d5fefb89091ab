#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Takes --threads=N out of the arguments, since the benchmark library refuses flags it does not
// know, then runs the benchmarks named with the given reporter.
inline int RunWithThreads(int argc, char** argv, int32_t& threads,
                          benchmark::BenchmarkReporter& reporter) {
  std::vector<char*> args;
  for (int k = 0; k < argc; ++k) {
    if (std::strncmp(argv[k], "--threads=", 10) == 0)
      threads = std::atoi(argv[k] + 10);
    else
      args.push_back(argv[k]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
