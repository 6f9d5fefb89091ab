// The automatic run as whole processes, placesim-cli beside the straightforward build, started
// in turns so that both meet the same machine: the median wall time and the peak resident
// memory of each, and whether both print the same panes (times aside).
//   whole_bench [--runs=N]   (21 by default; run under taskset for fewer cores)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/tables.h"

extern char** environ;

namespace {

struct Outcome {
  double ms;
  long maxrssKib;
};

// One run with its output into the file out.
Outcome Spawn(const std::vector<std::string>& args, const char* out) {
  // The pointers borrow from args, which outlives the call. The first entry must be a path, since
  // posix_spawn does not search PATH.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The child opens the file as its standard output. Truncating matters because both programs
  // write to the same file in turn, and a shorter output would keep the tail of a longer one.
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "whole_bench: cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage use{};
  // wait4 gives the usage of this one child; getrusage for all children would give the largest
  // peak so far, mixing the two programs.
  wait4(pid, &status, 0, &use);
  const auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&files);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "whole_bench: %s failed\n", argv[0]);
    std::exit(1);
  }
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), use.ru_maxrss};
}

// The output without the lines of times.
std::string Panes(const char* file) {
  std::ifstream in(file);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find("msec.") == std::string::npos) out += line + '\n';
  return out;
}

// Takes a copy to sort, which must not be empty. An even count gives the upper of the two middle
// values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The memory the tables alone need, as a yardstick for the measured peaks. Rows count from 1,
// hence one more than n. At 100000 x 30 the lists are 3,000,001 two-byte slots before the padding,
// about 5.7 MiB.
double TablesMib(int32_t n, int32_t m) {
  const double students = (n + 1.0) * (sizeof(core::TStudRec) + sizeof(core::TRankRec));
  const double lists = (double(n) * m + 1 + core::Tables::kListPad) * sizeof(uint16_t);
  const double schools = (core::GenSch + 1.0) * (sizeof(core::TSchRec) + sizeof(core::TSchRankRec));
  return (students + lists + schools) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  // At least one run, so that Median has an element even when the value is no number.
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[k] + 7));
  // The programs are looked for relative to this one's own path, whatever the current folder is.
  const std::string here = [&] {
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
  }();
  const std::string cli = here + "/../cli/placesim-cli", straight = here + "/straight";
  char out[] = "/tmp/whole-bench-XXXXXX";
  const int fd = mkstemp(out);
  if (fd < 0) return 1;
  // Only the name is needed from here on; each child opens the file itself.
  close(fd);

  std::printf("%d runs each in turns, medians; peak resident memory in MiB\n", runs);
  std::printf("%-11s %10s %10s %7s %10s %10s %8s %8s\n", "size", "straight", "placesim", "ratio",
              "straight", "placesim", "tables", "/tables");
  for (const auto& [n, m] : {std::pair{5000, 10}, {100000, 30}, {200000, 100}}) {
    const std::vector<std::string> a = {straight, std::to_string(n), std::to_string(m)};
    const std::vector<std::string> b = {cli, "--students", std::to_string(n), "--choices",
                                        std::to_string(m)};
    // One run of each outside the measurements, for comparing the panes.
    Spawn(a, out);
    const std::string expected = Panes(out);
    Spawn(b, out);
    if (Panes(out) != expected) std::printf("%d x %d: the outputs differ\n", n, m);
    std::vector<double> ta, tb;
    long ra = 0, rb = 0;
    for (int k = 0; k < runs; ++k) {
      const Outcome x = Spawn(a, "/dev/null");
      const Outcome y = Spawn(b, "/dev/null");
      ta.push_back(x.ms);
      tb.push_back(y.ms);
      // The peaks keep the largest run, while the times are reduced to a median.
      ra = std::max(ra, x.maxrssKib);
      rb = std::max(rb, y.maxrssKib);
    }
    const double tables = TablesMib(n, m);
    const std::string size = std::to_string(n) + "x" + std::to_string(m);
    // The first ratio is straight's time over placesim's, so above 1 placesim is faster; the last
    // is placesim's peak over the tables' size.
    std::printf("%-11s %10.2f %10.2f %6.1fx %10.1f %10.1f %8.1f %7.2fx\n", size.c_str(), Median(ta),
                Median(tb), Median(ta) / Median(tb), static_cast<double>(ra) / 1024,
                static_cast<double>(rb) / 1024, tables, static_cast<double>(rb) / 1024 / tables);
  }
  unlink(out);
  return 0;
}
