#include "io/atomic.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <thread>

#include "core/engine.h"
#include "core/parallel.h"
#include "folder.h"
#include "io/population.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kRecord[] = ".placesim-journal";

using testing_fixture::Folder;

// Files a and b holding tag, as one set.
std::vector<io::FilePieces> Set(const std::string& tag) {
  return {{"a", io::Once(tag)}, {"b", io::Once(tag)}};
}
std::string Tags(const Folder& f) {
  return f.Read("a") + "|" + f.Read("b");
}

// Runs body in a child process, which ends with its result (or 1 on an exception) and never
// returns into the test.
template <class Body>
pid_t Child(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 1;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

// The exit status of the child, or -1 when it did not end in time, and is killed then.
int Wait(pid_t pid, std::chrono::seconds timeout = 60s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (int status = 0;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(1ms);
  }
}

// Not ended yet; an ended child stays to be waited for.
bool Running(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

struct Stop {};

// Stopped after any of its steps, by a kill or by an exception, a replacement of a set leaves
// the old set or the new one once any operation has looked at the folder, and the next one
// leaves nothing of it behind; files that only look like ours stay.
TEST(WriteSet, StoppedAtAnyStepLeavesOneSetAndTheNextTidiesUp) {
  int steps = 0;
  {
    Folder f;
    ASSERT_TRUE(io::WriteSet(f.Path(), Set("new"), [&] { ++steps; }).ok());
  }
  // Two temporary files, the record, two renames, the record removed.
  ASSERT_EQ(steps, 6);
  const int committed = 2;  // once the record is in place, the new set wins
  constexpr int kKilled = 42;
  const std::vector<std::string> others = {"a.placesim-0123.tmp", "a.tmp", "notes.txt"};
  for (const bool kill : {true, false}) {
    for (int stop = 0; stop < steps; ++stop) {
      SCOPED_TRACE((kill ? "killed after step " : "thrown after step ") + std::to_string(stop));
      Folder f;
      ASSERT_TRUE(io::WriteSet(f.Path(), Set("old")).ok());
      for (const std::string& name : others) f.Write(name, "mine");
      int step = 0;
      const io::Step after = [&] {
        if (step++ < stop) return;
        if (kill) _exit(kKilled);
        throw Stop();
      };
      if (kill) {
        ASSERT_EQ(
            Wait(Child([&] { return io::WriteSet(f.Path(), Set("new"), after).ok() ? 0 : 1; })),
            kKilled);
      } else {
        EXPECT_THROW((void)io::WriteSet(f.Path(), Set("new"), after), Stop);
        // An exception before the switch cleans up as any failure does.
        if (stop < committed) {
          EXPECT_EQ(f.Entries().size(), 2 + others.size());
        }
      }
      {
        const io::ReadTurn turn(f.Path());
        ASSERT_TRUE(turn.Outcome().ok()) << turn.Outcome().English();
        EXPECT_EQ(Tags(f), stop < committed ? "old|old" : "new|new");
      }
      ASSERT_TRUE(io::WriteSet(f.Path(), Set("next")).ok());
      EXPECT_EQ(Tags(f), "next|next");
      std::vector<std::string> left = {"a", "b"};
      left.insert(left.end(), others.begin(), others.end());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(f.Entries(), left);
    }
  }
}

// A population's new schools.csv beside its old students.csv would load as a sound population,
// only the wrong one.
TEST(WriteSet, LoadFinishesASaveStoppedBetweenItsRenames) {
  Folder f;
  const std::string oneSchool = "school,name,seats\n1,A,1\n";
  const std::string oneStudent = "student,name,score,choice1\n1,X,1500,1\n";
  ASSERT_TRUE(io::WriteSet(f.Path(), {{"schools.csv", io::Once(oneSchool)},
                                      {"students.csv", io::Once(oneStudent)}})
                  .ok());
  const std::string twoSchools = "school,name,seats\n1,A,1\n2,B,1\n";
  const std::string twoStudents = "student,name,score,choice1\n1,X,1500,2\n2,Y,1400,1\n";
  int step = 0;
  EXPECT_THROW((void)io::WriteSet(
                   f.Path(),
                   {{"schools.csv", io::Once(twoSchools)}, {"students.csv", io::Once(twoStudents)}},
                   [&] {
                     if (++step == 4) throw Stop();  // schools.csv renamed
                   }),
               Stop);
  ASSERT_EQ(f.Read("schools.csv"), twoSchools);
  core::Engine engine(1);
  ASSERT_TRUE(io::LoadPopulation(f.Path(), engine).ok());
  EXPECT_EQ(engine.Tables().TotSch, 2);
  EXPECT_EQ(engine.Tables().TotStud, 2);
  EXPECT_EQ(f.Read("students.csv"), twoStudents);
}

// Two processes saving their own sets into one folder many times: every save succeeds, a
// reader between them always finds one whole set, and the folder ends with one.
TEST(WriteSet, TwoSavesAtOnceTakeTurns) {
  Folder f;
  ASSERT_TRUE(io::WriteSet(f.Path(), Set("first")).ok());
  constexpr int kSaves = 100;
  const auto saves = [&](const std::string& tag) {
    return Child([&] {
      for (int i = 0; i < kSaves; ++i)
        if (!io::WriteSet(f.Path(), Set(tag + std::to_string(i))).ok()) return 1;
      return 0;
    });
  };
  const pid_t one = saves("one"), two = saves("two");
  int mixes = 0;
  for (const auto end = std::chrono::steady_clock::now() + 60s;
       (Running(one) || Running(two)) && std::chrono::steady_clock::now() < end;) {
    const io::ReadTurn turn(f.Path());
    ASSERT_TRUE(turn.Outcome().ok());
    if (f.Read("a") != f.Read("b")) ++mixes;
  }
  EXPECT_EQ(Wait(one), 0);
  EXPECT_EQ(Wait(two), 0);
  EXPECT_EQ(mixes, 0);
  EXPECT_EQ(f.Read("a"), f.Read("b"));
  EXPECT_EQ(f.Entries(), (std::vector<std::string>{"a", "b"}));
}

// A switch that cannot be finished, here because a folder took the place of a file after the
// record was written: the save says so, and every later operation refuses, leaving the
// record and the new files in place, until the way is clear.
TEST(WriteSet, ASwitchThatCannotBeFinishedIsRefusedUntilItCan) {
  Folder f;
  ASSERT_TRUE(io::WriteSet(f.Path(), Set("old")).ok());
  int step = 0;
  const core::Status s = io::WriteSet(f.Path(), Set("new"), [&] {
    if (++step != 3) return;
    fs::remove(f.dir / "b");
    fs::create_directories(f.dir / "b" / "x");
  });
  EXPECT_EQ(s.English(), f.Path("b") +
                             ": Is a directory; the next save, export or load here finishes "
                             "replacing the files");
  const std::string english = f.Path() +
                              ": a save or export into this folder was interrupted halfway, and "
                              "finishing it failed: Is a directory";
  const std::string greek =
      f.Path() +
      ": μια αποθήκευση ή εξαγωγή σε αυτόν τον φάκελο διακόπηκε στη μέση, και "
      "η ολοκλήρωσή της απέτυχε: Is a directory";
  {
    const io::ReadTurn turn(f.Path());
    EXPECT_EQ(turn.Outcome().English(), english);
    EXPECT_EQ(turn.Outcome().Greek(), greek);
  }
  EXPECT_EQ(io::WriteSet(f.Path(), Set("other")).English(), english);
  core::Engine engine(1);
  EXPECT_EQ(io::LoadPopulation(f.Path(), engine).English(), english);
  EXPECT_EQ(f.Read("a"), "new");
  EXPECT_EQ(f.Entries().size(), 4);  // a, b, the record, b's temporary file

  fs::remove_all(f.dir / "b");
  {
    const io::ReadTurn turn(f.Path());
    EXPECT_TRUE(turn.Outcome().ok());
  }
  EXPECT_EQ(Tags(f), "new|new");
  EXPECT_EQ(f.Entries(), (std::vector<std::string>{"a", "b"}));
}

// A record is obeyed only when it names temporary files of ours in its own folder; any other
// is refused, and nothing is renamed by it.
TEST(WriteSet, RecordsNotOursAreRefused) {
  const std::string header = "placesim set\n";
  const std::string outside = "x.placesim-0123456789abcdef.tmp";
  const std::string records[] = {
      "",
      "garbage",
      header,
      header + "a",
      header + std::string("a\0", 2),
      header + std::string("a.placesim-0123456789abcdef.tmp", 31),
      header + "../" + outside + '\0',
      header + std::string(".placesim-0123456789abcdef.tmp\0", 31),
      header + std::string("a.placesim-0123456789ABCDEF.tmp\0", 32),
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    Folder f;
    const std::string set = f.Path("set");
    ASSERT_TRUE(io::WriteSet(set, Set("old")).ok());
    f.Write(outside, "outside");
    f.Write("set/a.placesim-0123456789abcdef.tmp", "new");
    f.Write(std::string("set/") + kRecord, record);
    const std::string message = set + "/" + kRecord +
                                ": not a record that placesim wrote; remove it to use the files "
                                "as they are";
    {
      const io::ReadTurn turn(set);
      EXPECT_EQ(turn.Outcome().English(), message);
    }
    EXPECT_EQ(io::WriteSet(set, Set("other")).English(), message);
    EXPECT_EQ(f.Read("set/a") + f.Read("set/b"), "oldold");
    EXPECT_EQ(f.Read(outside), "outside");
    EXPECT_FALSE(fs::exists(f.dir / "x"));
  }
}

// Rows are made on the save's threads; memory refused to one of them ends the save with that
// failure for the caller to tell, the old set whole and no temporary file left.
TEST(WriteSet, AnAllocationFailureOnAWritersThreadReachesTheCaller) {
  Folder f;
  ASSERT_TRUE(io::WriteSet(f.Path(), Set("old")).ok());
  core::Crew crew(3);
  const core::Executor writers(4, &crew);
  std::string rows;
  io::Pieces failing = [&, done = false](std::string_view& piece) mutable {
    if (done) return false;
    writers.RunEach(4, [](int32_t k) {
      if (k == 2) throw std::bad_alloc();
    });
    done = true;
    piece = rows;
    return true;
  };
  EXPECT_THROW((void)io::WriteSet(f.Path(), {{"a", io::Once("new")}, {"b", failing}}),
               std::bad_alloc);
  EXPECT_EQ(Tags(f), "old|old");
  EXPECT_EQ(f.Entries(), (std::vector<std::string>{"a", "b"}));
}

TEST(WriteSet, ADanglingLinkAsTheFolderIsNamedAsOne) {
  Folder f;
  fs::create_symlink(f.dir / "missing", f.dir / "out");
  for (const std::string& dir : {f.Path("out"), f.Path("out/sub")}) {
    SCOPED_TRACE(dir);
    const core::Status s = io::WriteSet(dir, Set("new"));
    EXPECT_EQ(s.English(), f.Path("out") + ": a symbolic link to a missing folder");
    EXPECT_EQ(s.Greek(), f.Path("out") + ": συμβολικός σύνδεσμος προς φάκελο που δεν υπάρχει");
  }
  EXPECT_EQ(f.Entries(), (std::vector<std::string>{"out"}));
}

}  // namespace
