#include "years/years.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/engine.h"
#include "core/generator.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace years {

using text::operator""_gr;
using text::PadNum;

Source Generated(Size size, uint32_t seed, const core::Rules& rules) {
  return {nullptr, size, seed, rules};
}

Source Drawn(std::shared_ptr<const core::Engine> population, uint32_t seed,
             const core::Rules& rules) {
  const Size size{population->Students(), population->Tables().TotCh};
  return {std::move(population), size, seed, rules};
}

Source Drawn(const core::Tables& population, uint32_t seed, const core::Rules& rules) {
  auto e = std::make_shared<core::Engine>(1);
  if (core::Status s = e->Adopt(population.Copy()); !s.ok())
    throw std::invalid_argument("years::Drawn: " + s.English());
  return Drawn(std::move(e), seed, rules);
}

ScoreRange ScoresOf(const Source& s) {
  return s.Drawn() ? ScoreRange{1, UINT16_MAX} : ScoreRange{MinScore, MaxScore};
}

uint32_t DrawSeed(uint32_t seed, int32_t students, int32_t year) {
  return core::Advance(seed, static_cast<uint64_t>(students) * static_cast<uint64_t>(year - 1));
}

Results::Results(Source source, int32_t years)
    : source_(std::move(source)),
      years_(years),
      schools_(source_.Drawn() ? source_.population->Schools() : core::GenSch),
      names_(static_cast<size_t>(schools_)) {
  if (source_.Drawn()) {
    const core::Tables* p = &source_.population->Tables();
    for (size_t q = 1; q < p->Pools.size(); ++q)
      pools_.push_back({p->Pools[q].School, p->Categories[p->Pools[q].Category - 1u]});
    for (int32_t c = 1; c <= schools_; ++c) {
      Name(c) = p->Sch[c].Name.view();
      minScores_.push_back(p->Sch[c].MinScore);
    }
  }
  cells_.resize(static_cast<size_t>(years) * static_cast<size_t>(schools_ + Pools()));
}

Results::Results(Size size, int32_t years, int32_t schools)
    : source_(Generated(size)),
      years_(years),
      schools_(schools),
      names_(static_cast<size_t>(schools)),
      cells_(static_cast<size_t>(years) * static_cast<size_t>(schools)) {}

namespace {

// The generator's state before generated year k (1-based): that of the k-th automatic run after
// start, when the seed is 0.
uint32_t SeedOfYear(const Source& s, int32_t year) {
  return core::Advance(s.seed, core::DrawsOfPopulation(s.size.students, s.size.choices) *
                                   static_cast<uint64_t>(year - 1));
}

// Year k's population in the worker's engine, with extra after its students.
void MakeYear(const Source& s, int32_t k, const core::Applicant* extra, core::Engine& engine) {
  core::Silent quiet;
  if (s.Drawn()) {
    engine.Resample(*s.population, DrawSeed(s.seed, s.size.students, k));
  } else {
    engine.SetSeed(SeedOfYear(s, k));
    engine.Init(s.size.students, s.size.choices, quiet);
  }
  if (extra)
    if (core::Status st = engine.Append(*extra); !st.ok())
      throw std::invalid_argument(st.English());
  engine.Sort(quiet);
  engine.Place(quiet);
}

// What the workers of one run share: the next year to take, the count done, the first failure.
struct Shared {
  const Source& source;
  const int32_t years;
  const Hooks& hooks;
  const core::Applicant* extra;
  const YearFn& fn;
  std::atomic<int32_t> next{0};
  std::mutex report{};  // one progress call at a time, the count done, and the first failure
  int32_t done = 0;
  std::exception_ptr failure{};
};

// One worker's years, on its own engine, reused for every year it takes. An engine per year
// would back a fresh set of tables each time; one per worker keeps the memory at one population
// per worker.
void Work(Shared& s, core::Engine& engine) try {
  const Hooks& hooks = s.hooks;
  engine.SetRules(s.source.rules);
  for (int32_t k; !hooks.stop.stop_requested() && (k = s.next.fetch_add(1) + 1) <= s.years;) {
    MakeYear(s.source, k, s.extra, engine);
    s.fn(k, engine);
    const std::lock_guard lock(s.report);
    ++s.done;
    if (hooks.progress) hooks.progress(s.done, s.years);
  }
} catch (...) {
  const std::lock_guard lock(s.report);
  if (!s.failure) s.failure = std::current_exception();
  s.next = s.years;  // the others stop after their current year
}

// A worker beside the caller's. Tables that cannot be had mean one worker fewer: the others
// take its years.
void Helper(Shared& s, int32_t threads) {
  std::optional<core::Engine> engine;
  try {
    engine.emplace(threads);
  } catch (const core::TablesUnavailable&) {
    return;
  } catch (const std::bad_alloc&) {
    return;
  }
  Work(s, *engine);
}

// What one engine's tables come to hold: the rows and lists of a population, and the 2 MB pages
// they round up to.
uint64_t EngineBytes(Size size) {
  return static_cast<uint64_t>(size.students + 1) *
             (sizeof(core::TStudRec) + sizeof(core::TRankRec) +
              sizeof(uint16_t) * static_cast<uint64_t>(size.choices)) +
         (uint64_t{6} << 20);
}

// The engines together stay within this, however many cores the machine has; the cores over
// that many engines go to the engines' own crews.
constexpr uint64_t kEnginesBudget = uint64_t{768} << 20;

}  // namespace

bool EachYear(const Source& source, int32_t n, const Hooks& hooks, int32_t threads,
              const core::Applicant* extra, const YearFn& fn) {
  const Size size = source.size;
  const bool sized = source.Drawn() ? source.population->Students() >= 1
                                    : size.students >= 1 && size.students <= core::GenMaxStud &&
                                          size.choices >= 1 && size.choices <= core::GenMaxCh;
  if (n < 1 || n > MaxYears || !sized)
    throw std::invalid_argument("years::Run: size or number of years out of range");
  const int32_t all = threads > 0 ? threads : core::Cores();
  const auto fit = static_cast<int32_t>(std::max<uint64_t>(1, kEnginesBudget / EngineBytes(size)));
  const int32_t workers = std::min({all, n, fit});
  Shared shared{source, n, hooks, extra, fn};
  // The cores over one per worker go to the workers' own crews, one more each to the first few.
  const auto threadsOf = [&](int32_t w) { return all / workers + (w < all % workers); };
  core::Engine first(threadsOf(0));
  {
    std::vector<std::jthread> others;
    try {
      for (int32_t w = 1; w < workers; ++w)
        others.emplace_back([&shared, t = threadsOf(w)] { Helper(shared, t); });
    } catch (const std::system_error&) {
      // A thread the system refuses means fewer workers; the years are the same.
    }
    Work(shared, first);
  }
  if (shared.failure) std::rethrow_exception(shared.failure);
  return shared.done == n;
}

std::optional<Results> Run(const Source& source, int32_t n, const Hooks& hooks, int32_t threads) {
  if (n < 1 || n > MaxYears)
    throw std::invalid_argument("years::Run: size or number of years out of range");
  Results out(source, n);
  const bool whole =
      EachYear(source, n, hooks, threads, nullptr, [&out](int32_t k, const core::Engine& e) {
        const core::Tables& t = e.Tables();
        for (int32_t c = 1; c <= t.TotSch; ++c) out.At(k, c) = FiguresOf(t.Sch[c]);
        for (int32_t p = 1; p <= out.Pools(); ++p)
          out.PoolAt(k, p) = FiguresOf(t.Pools[static_cast<size_t>(p)]);
        if (k == 1 && !out.From().Drawn())
          for (int32_t c = 1; c <= out.Schools(); ++c) out.Name(c) = t.Sch[c].Name.view();
      });
  if (!whole) return std::nullopt;
  return out;
}

std::optional<Results> Run(Size size, int32_t n, const Hooks& hooks, int32_t threads) {
  return Run(Generated(size), n, hooks, threads);
}

uint16_t NearestRank(const std::vector<uint16_t>& sorted, int p) {
  const size_t n = sorted.size();
  const size_t rank = (static_cast<size_t>(p) * n + 99) / 100;
  return sorted[std::max<size_t>(rank, 1) - 1];
}

std::vector<Summary> Summarise(const Results& r) {
  std::vector<Summary> out;
  std::vector<uint16_t> bases(static_cast<size_t>(r.Years()));
  for (int32_t c = 1; c <= r.Schools(); ++c) {
    double fill = 0;
    int32_t free = 0;
    for (int32_t y = 1; y <= r.Years(); ++y) {
      const Figures& f = r.At(y, c);
      bases[static_cast<size_t>(y - 1)] = f.base;
      fill += f.seats ? static_cast<double>(f.admitted) / f.seats : 0.0;
      free += f.admitted < f.seats;
    }
    std::sort(bases.begin(), bases.end());
    out.push_back({c, bases.front(), NearestRank(bases, 10), NearestRank(bases, 50),
                   NearestRank(bases, 90), bases.back(), fill / r.Years(), free});
  }
  return out;
}

std::vector<Summary> ByMedian(std::vector<Summary> s) {
  std::stable_sort(s.begin(), s.end(),
                   [](const Summary& a, const Summary& b) { return a.median > b.median; });
  return s;
}

std::vector<Chance> ChanceOf(const Results& r, uint16_t score) {
  std::vector<Chance> out;
  for (int32_t c = 1; c <= r.Schools(); ++c) {
    int32_t in = 0;
    for (int32_t y = 1; y <= r.Years(); ++y) {
      const Figures& f = r.At(y, c);
      in += score >= r.MinScoreOf(c) && (f.admitted < f.seats || score >= f.base);
    }
    out.push_back({c, in});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Chance& a, const Chance& b) { return a.years > b.years; });
  return out;
}

namespace {

std::string Tenths(int64_t tenths) {
  return PadNum(static_cast<int32_t>(tenths / 10), 3, false) + "." +
         static_cast<char>('0' + tenths % 10);
}

std::string Head(const Results& r, int32_t rank, int32_t school) {
  return PadNum(rank, 3, true) + ": \"" + r.Name(school) + "\" ";
}

}  // namespace

std::string PopulationText(const Results& r) {
  const Source& s = r.From();
  std::string text = std::to_string(r.Years()) + std::string{" έτη, "_gr} +
                     std::to_string(s.size.students) + std::string{" μαθητές, "_gr} +
                     std::to_string(s.size.choices) + std::string{" επιλογές"_gr};
  if (s.Drawn()) text += std::string{", δείγμα του φορτωμένου πληθυσμού"_gr};
  if (s.seed != 0) text += std::string{", σπόρος "_gr} + std::to_string(s.seed);
  return text;
}

std::string SummaryText(const Summary& s) {
  return std::string{"Β=["_gr} + std::to_string(s.min) + "," + std::to_string(s.p10) + "," +
         std::to_string(s.median) + "," + std::to_string(s.p90) + "," + std::to_string(s.max) +
         std::string{"] Πλήρωση="_gr} + Tenths(std::llround(s.meanFill * 1000)) +
         std::string{"% Ελεύθερη="_gr} + PadNum(s.freeYears, 4, true);
}

std::string Percent(int64_t count, int64_t total) {
  return Tenths((2000 * count + total) / (2 * total));
}

std::vector<std::string> YearsLines(const Results& r, const std::vector<Summary>& byMedian) {
  // Filled line by line: clang 14 crashes on these literals inside a braced initialiser.
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΠΟΛΛΑ ΕΤΗ: "_gr} + PopulationText(r));
  int32_t rank = 0;
  for (const Summary& s : byMedian) lines.push_back(Head(r, ++rank, s.school) + SummaryText(s));
  return lines;
}

std::vector<std::string> ChanceLines(const Results& r, uint16_t score,
                                     const std::vector<Chance>& chances) {
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΒΑΘΜΟΛΟΓΙΑ: "_gr} + std::to_string(score) + ", " +
                  PopulationText(r));
  int32_t rank = 0;
  for (const Chance& c : chances)
    lines.push_back(Head(r, ++rank, c.school) + Percent(c.years, r.Years()) + "% (" +
                    PadNum(c.years, 4, true) + "/" + PadNum(r.Years(), 4, true) + ")");
  return lines;
}

}  // namespace years
