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

Results::Results(Size size, int32_t years, int32_t schools)
    : size_(size),
      years_(years),
      schools_(schools),
      names_(static_cast<size_t>(schools)),
      cells_(static_cast<size_t>(years) * static_cast<size_t>(schools)) {}

namespace {

// The generator's state before year k (1-based): that of the k-th automatic run after start.
uint32_t SeedOfYear(Size size, int32_t year) {
  return core::Advance(
      0, core::DrawsOfPopulation(size.students, size.choices) * static_cast<uint64_t>(year - 1));
}

// What the workers of one run share: the next year to take, the count done, the results.
struct Shared {
  const Hooks& hooks;
  Results& out;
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
  const Size size = s.out.PopulationSize();
  const int32_t n = s.out.Years();
  core::Silent quiet;
  for (int32_t k; !hooks.stop.stop_requested() && (k = s.next.fetch_add(1) + 1) <= n;) {
    engine.SetSeed(SeedOfYear(size, k));
    engine.Init(size.students, size.choices, quiet);
    engine.Sort(quiet);
    engine.Place(quiet);
    for (const core::SchoolFigures& f : engine.SchoolTable())
      s.out.At(k, f.school) = {f.seats, f.admitted, f.base, f.top};
    if (k == 1)
      for (int32_t c = 1; c <= s.out.Schools(); ++c)
        s.out.Name(c) = engine.Tables().Sch[c].Name.view();
    const std::lock_guard lock(s.report);
    ++s.done;
    if (hooks.progress) hooks.progress(s.done, n);
  }
} catch (...) {
  const std::lock_guard lock(s.report);
  if (!s.failure) s.failure = std::current_exception();
  s.next = s.out.Years();  // the others stop after their current year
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

std::optional<Results> Run(Size size, int32_t n, const Hooks& hooks, int32_t threads) {
  if (n < 1 || n > MaxYears || size.students < 1 || size.students > core::GenMaxStud ||
      size.choices < 1 || size.choices > core::GenMaxCh)
    throw std::invalid_argument("years::Run: size or number of years out of range");
  const int32_t all = threads > 0 ? threads : core::Cores();
  const auto fit = static_cast<int32_t>(std::max<uint64_t>(1, kEnginesBudget / EngineBytes(size)));
  const int32_t workers = std::min({all, n, fit});
  Results out(size, n, core::GenSch);
  Shared shared{hooks, out};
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
  if (shared.done < n) return std::nullopt;
  return out;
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
      in += f.admitted < f.seats || score >= f.base;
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
  return std::to_string(r.Years()) + std::string{" έτη, "_gr} +
         std::to_string(r.PopulationSize().students) + std::string{" μαθητές, "_gr} +
         std::to_string(r.PopulationSize().choices) + std::string{" επιλογές"_gr};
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
