#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "core/engine.h"
#include "core/generator.h"
#include "core/parallel.h"
#include "core/sort.h"
#include "fixture.h"

namespace {

using testing_fixture::kSanitized;

// Leaves this process only 1 MiB of address space beyond what it maps now: less than one
// thread's stack.
void LimitAddressSpace() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const rlim_t bytes = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(90);
}

std::vector<core::TRankRec> Ranked(core::Tables& t, const core::Executor& exec) {
  core::Silent quiet;
  core::Context run{0, 0, false, exec};
  t.Size(60000, 60000 * 30 + 1, core::GenSch);
  t.TotStud = 60000;
  t.TotCh = 30;
  core::InitStudents(t, run, quiet);
  core::QSortStud(t, run, quiet, 1, t.TotStud);
  return {t.Rank.begin() + 1, t.Rank.end()};
}

bool SameRanking(const core::Tables& t, const std::vector<core::TRankRec>& expected) {
  return std::memcmp(t.Rank.data() + 1, expected.data(), expected.size() * sizeof expected[0]) == 0;
}

// Where the system refuses threads, a crew is smaller and a step without one runs its share on
// the calling thread: the same population and ranking come out, down to one thread.
TEST(Scarce, ThreadsThatCannotStartLeaveTheResultsAlone) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
  // A fresh process, without the stacks that threads of earlier tests leave cached for reuse.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  core::Tables t;
  const std::vector<core::TRankRec> expected = Ranked(t, core::Executor(1, nullptr));
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        std::memset(t.Rank.data(), 0, t.Rank.size() * sizeof(core::TRankRec));
        Ranked(t,
               core::Executor(6, nullptr));  // no crew: each thread of the tree that cannot start
        if (!SameRanking(t, expected)) _exit(1);
        core::Crew crew(5);
        std::memset(t.Rank.data(), 0, t.Rank.size() * sizeof(core::TRankRec));
        Ranked(t, core::Executor(6, &crew));  // a crew that can hire nobody
        _exit(SameRanking(t, expected) ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Scarce, TablesThatCannotBeHadSayHowMuchAndWhy) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
  EXPECT_EXIT(
      {
        core::Engine engine(1);
        core::Silent quiet;
        LimitAddressSpace();
        try {
          engine.Init(200000, 100, quiet);
        } catch (const core::TablesUnavailable& e) {
          _exit(e.Mib() >= 45 && e.Mib() <= 60 && std::string(e.what()) == std::strerror(ENOMEM)
                    ? 0
                    : 1);
        }
        _exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
