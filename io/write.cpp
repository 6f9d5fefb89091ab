#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/parallel.h"
#include "core/sort.h"
#include "io/atomic.h"
#include "io/csv.h"
#include "io/population.h"
#include "text/cp1253.h"

namespace io {
namespace {

int32_t ListLength(const core::Tables& t, int32_t i) {
  const uint16_t* choice = t.Choice(i);
  int32_t j = 0;
  while (j < core::MaxCh && choice[j + 1] != 0) ++j;
  return j;
}

core::Status WriteAll(const std::string& dir, std::string_view name1, Pieces text1,
                      std::string_view name2, Pieces text2) {
  return WriteSet(dir,
                  {{std::string(name1), std::move(text1)}, {std::string(name2), std::move(text2)}});
}

// The columns of minimum scores and reserved seats appear only when the population has them.
std::string SchoolsCsv(const core::Tables& t) {
  const bool minScores = t.HasMinimum();
  CsvWriter w;
  w.Field("school").Field("name").Field("seats");
  if (minScores) w.Field("min_score");
  for (const std::string& k : t.Categories) w.Field("seats_" + k);
  w.EndRow();
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    const core::TSchRec& s = t.Sch[c];
    w.Field(c).Field(text::ToUtf8(s.Name.view())).Field(s.Seats);
    if (minScores) w.Field(s.MinScore);
    for (std::size_t k = 1; k <= t.Categories.size(); ++k) {
      const int32_t p = t.Pool(static_cast<uint16_t>(c), static_cast<uint8_t>(k));
      w.Field(p > 0 ? t.Pools[static_cast<std::size_t>(p)].Seats : 0);
    }
    w.EndRow();
  }
  return w.Take();
}

// Rows 1..n of a file after its header, in rounds of a few thousand, each round's rows made on
// several threads, so that the text is never held whole. While one round is written, the next is
// made on a thread of its own, so that making and writing take turns no more than they must.
class RowRounds {
 public:
  using Row = std::function<void(CsvWriter&, int32_t)>;
  RowRounds(std::string header, int32_t n, const core::Executor& exec, Row row)
      : header_(std::move(header)),
        n_(n),
        exec_(exec),
        threads_(exec.Workers(n, kPerThread)),
        ready_(static_cast<std::size_t>(threads_)),
        spare_(static_cast<std::size_t>(threads_)),
        row_(std::move(row)) {}

  // The header, then each round's blocks one by one, so that no round is copied whole.
  bool Next(std::string_view& piece) {
    if (given_ < count_) {
      piece = ready_[given_++];
      return true;
    }
    if (!headed_) {
      headed_ = true;
      piece = header_;
      return true;
    }
    if (maker_.joinable()) {
      maker_.join();
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    } else if (next_ <= n_) {
      Make();
    }
    if (!made_) return false;
    std::swap(ready_, spare_);
    made_ = false;
    given_ = 0;
    count_ = ready_.size();
    if (next_ <= n_) {
      try {
        maker_ = std::jthread([this] {
          try {
            Make();
          } catch (...) {
            failure_ = std::current_exception();
          }
        });
      } catch (const std::system_error&) {
        // Without the thread the next round is made when it is asked for.
      }
    }
    piece = ready_[given_++];
    return true;
  }

 private:
  static constexpr int32_t kPerThread = 512;

  int32_t First(int32_t lo, int32_t hi, int32_t k) const {
    return lo + static_cast<int32_t>(int64_t{hi - lo} * k / threads_);
  }

  // The next round into spare_.
  void Make() {
    const int32_t end = std::min(n_ + 1, next_ + threads_ * kPerThread);
    exec_.RunEach(threads_, [&](int32_t k) {
      // Each block keeps its room from the round before.
      CsvWriter w(std::move(spare_[static_cast<std::size_t>(k)]));
      for (int32_t i = First(next_, end, k); i < First(next_, end, k + 1); ++i) row_(w, i);
      spare_[static_cast<std::size_t>(k)] = w.Take();
    });
    next_ = end;
    made_ = true;
  }

  const std::string header_;
  const int32_t n_;
  const core::Executor exec_;
  const int32_t threads_;
  std::vector<std::string> ready_;  // the round being written
  std::vector<std::string> spare_;  // the round being made
  const Row row_;
  std::size_t given_ = 0;  // of ready_'s blocks
  std::size_t count_ = 0;  // of ready_'s blocks to give
  int32_t next_ = 1;       // the first row of the next round, the maker's while it runs
  bool headed_ = false;    // the header was given
  bool made_ = false;      // spare_ holds a round not yet given
  std::exception_ptr failure_;
  std::jthread maker_;  // last, so that it is joined before the rest goes
};

Pieces Rounds(std::string header, int32_t n, const core::Executor& exec, RowRounds::Row row) {
  return [rounds = std::make_shared<RowRounds>(std::move(header), n, exec, std::move(row))](
             std::string_view& piece) { return rounds->Next(piece); };
}

// students.csv, with as many choice columns as the longest list.
Pieces Rows(const core::Tables& t, const core::Executor& exec) {
  const int32_t threads = exec.Workers(t.TotStud, 4096);
  std::vector<int32_t> longest(static_cast<std::size_t>(threads));
  exec.RunEach(threads, [&](int32_t k) {
    const auto at = static_cast<std::size_t>(k);
    for (int32_t i = 1 + static_cast<int32_t>(int64_t{t.TotStud} * k / threads);
         i <= static_cast<int32_t>(int64_t{t.TotStud} * (k + 1) / threads); ++i)
      longest[at] = std::max(longest[at], ListLength(t, i));
  });
  const int32_t m = *std::max_element(longest.begin(), longest.end());
  CsvWriter w;
  w.Field("student").Field("name").Field("score");
  if (!t.Categories.empty()) w.Field("category");
  for (int32_t j = 1; j <= m; ++j) w.Field("choice" + std::to_string(j));
  w.EndRow();
  return Rounds(w.Take(), t.TotStud, exec, [&t, m](CsvWriter& out, int32_t i) {
    const core::TStudRec& s = t.Stud[i];
    out.Field(i).Field(text::ToUtf8(s.Name.view())).Field(s.Score);
    if (!t.Categories.empty())
      out.Field(s.Category > 0 ? std::string_view(t.Categories[s.Category - 1u]) : "");
    const int32_t len = ListLength(t, i);
    out.Fields(t.Choice(i) + 1, len).Skip(m - len).EndRow();
  });
}

std::string SchoolResultsCsv(const core::Tables& t) {
  std::vector<int32_t> rank(static_cast<std::size_t>(t.TotSch) + 1);
  int32_t k = 0;
  for (const uint16_t c : core::SchoolsByBase(t)) rank[c] = ++k;
  CsvWriter w;
  for (const char* h :
       {"school", "name", "seats", "admitted", "base", "top", "last_student", "rank", "min_score"})
    w.Field(h);
  w.EndRow();
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    const core::TSchRec& s = t.Sch[c];
    w.Field(c).Field(text::ToUtf8(s.Name.view())).Field(s.Seats);
    w.Field(s.Count).Field(s.Base).Field(s.Top);
    if (const int32_t last = t.Rank[s.Last].StudNo; last > 0)
      w.Field(last);
    else
      w.Skip();
    w.Field(rank[c]).Field(s.MinScore).EndRow();
  }
  return w.Take();
}

Pieces StudentResultsCsv(const core::Tables& t, const core::Executor& exec) {
  CsvWriter w;
  for (const char* h : {"student", "name", "score", "school", "choice_no", "place", "pool"})
    w.Field(h);
  w.EndRow();
  return Rounds(w.Take(), t.TotStud, exec, [&t](CsvWriter& out, int32_t i) {
    const core::TStudRec& s = t.Stud[i];
    out.Field(i).Field(text::ToUtf8(s.Name.view())).Field(s.Score);
    if (s.School > 0)
      out.Field(s.School).Field(s.ChoiceNo).Field(s.Place);
    else
      out.Skip().Skip().Skip();
    out.Field(s.School > 0 && s.Pool > 0 ? std::string_view(t.Categories[s.Pool - 1u]) : "");
    out.EndRow();
  });
}

std::string PoolResultsCsv(const core::Tables& t) {
  CsvWriter w;
  for (const char* h : {"school", "pool", "seats", "admitted", "base", "top"}) w.Field(h);
  w.EndRow();
  for (std::size_t p = 1; p < t.Pools.size(); ++p) {
    const core::TPoolRec& pool = t.Pools[p];
    w.Field(pool.School).Field(t.Categories[pool.Category - 1u]).Field(pool.Seats);
    w.Field(pool.Count).Field(pool.Base).Field(pool.Top).EndRow();
  }
  return w.Take();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string StudentsCsv(const core::Tables& t) {
  const Pieces rows = Rows(t, {});
  std::string out;
  for (std::string_view piece; rows(piece);) out += piece;
  return out;
}

core::Status SavePopulation(const std::string& dir, const core::Tables& t,
                            const core::Executor& exec) {
  const std::string schools = SchoolsCsv(t);
  return WriteAll(dir, kSchoolsFile, Once(schools), kStudentsFile, Rows(t, exec));
}

core::Status ExportResults(const std::string& dir, const core::Tables& t,
                           const core::Executor& exec, std::vector<FilePieces> more) {
  std::vector<FilePieces> files{{std::string(kSchoolResultsFile), Owned(SchoolResultsCsv(t))},
                                {std::string(kStudentResultsFile), StudentResultsCsv(t, exec)}};
  if (t.HasPools() || Exists(PathIn(dir, kPoolResultsFile)))
    files.push_back({std::string(kPoolResultsFile), Owned(PoolResultsCsv(t))});
  for (FilePieces& f : more) files.push_back(std::move(f));
  return WriteSet(dir, files);
}

}  // namespace io
