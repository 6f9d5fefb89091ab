#include "core/generator.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/parallel.h"

namespace core {
namespace {

// "ΜΑΘΗΤΗΣ No." and "ΣΧΟΛΗ No." in Windows-1253.
constexpr std::string_view kStudPrefix = "\xCC\xC1\xC8\xC7\xD4\xC7\xD3 No.";
constexpr std::string_view kSchPrefix = "\xD3\xD7\xCF\xCB\xC7 No.";

template <int N>
void Number(ShortStr<N>& name, std::string_view prefix, int32_t value, int digits) {
  char buf[N];
  int len = 0;
  for (char ch : prefix) buf[len++] = ch;
  for (int d = digits - 1; d >= 0; --d, value /= 10)
    buf[len + d] = static_cast<char>('0' + value % 10);
  name.assign({buf, static_cast<size_t>(len + digits)});
}

// The state after k draws is a*state + c (mod 2^32): composing the recurrence with itself.
struct Jump {
  uint32_t a = 1, c = 0;

  uint32_t operator()(uint32_t s) const { return a * s + c; }
  Jump Then(Jump next) const { return {next.a * a, next.a * c + next.c}; }

  static Jump Draws(uint64_t k) {
    Jump result, power{RandMul, RandInc};
    for (; k != 0; k >>= 1, power = power.Then(power))
      if (k & 1) result = result.Then(power);
    return result;
  }
};

constexpr int kLanes = 8;
constexpr int kJumps = (GenMaxCh + kLanes - 1) / kLanes * kLanes;

// Jumps of 1..kJumps draws: every choice slot of a student comes straight from the state
// before his choices, with no chain from one draw to the next.
struct Lanes {
  alignas(32) uint32_t a[kJumps];
  alignas(32) uint32_t c[kJumps];

  Lanes() {
    Jump j;
    for (int k = 0; k < kJumps; ++k) {
      j = j.Then({RandMul, RandInc});
      a[k] = j.a;
      c[k] = j.c;
    }
  }
};

uint16_t Draw(uint32_t state, uint16_t lo, uint16_t hi) {
  const auto n = static_cast<uint32_t>(hi - lo + 1);
  return static_cast<uint16_t>(lo +
                               static_cast<uint32_t>((static_cast<uint64_t>(state) * n) >> 32));
}

// Choice slots 1..n of one student from the state before them; returns the state after them.
// Eight slots at a time side by side in a vector unit; the draw's upper half of x * GenSch is
// taken in 16-bit pieces, which 32-bit lanes hold exactly.
#if defined(__GNUC__)
using U32x8 = uint32_t __attribute__((vector_size(32)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
// The clones resolve at load time, before ThreadSanitizer is ready to see them.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
uint32_t
DrawChoices(uint16_t* ch, int32_t n, uint32_t s, const Lanes& lanes) {
  int32_t j = 1;
  for (; j + kLanes - 1 <= n; j += kLanes) {
    U32x8 a, c;
    std::memcpy(&a, &lanes.a[j - 1], sizeof a);
    std::memcpy(&c, &lanes.c[j - 1], sizeof c);
    const U32x8 x = a * s + c;
    constexpr uint32_t k = GenSch;
    const U32x8 r = ((x >> 16) * k + (((x & 0xFFFF) * k) >> 16)) >> 16;
    const U16x8 out = __builtin_convertvector(r + 1, U16x8);
    std::memcpy(&ch[j], &out, sizeof out);
  }
  for (; j <= n; ++j) ch[j] = Draw(lanes.a[j - 1] * s + lanes.c[j - 1], 1, GenSch);
  return n > 0 ? lanes.a[n - 1] * s + lanes.c[n - 1] : s;
}
#else
uint32_t DrawChoices(uint16_t* ch, int32_t n, uint32_t s, const Lanes&) {
  for (int32_t j = 1; j <= n; ++j) {
    s = s * RandMul + RandInc;
    ch[j] = Draw(s, 1, GenSch);
  }
  return s;
}
#endif

// Student i from the generator state before his draws; returns the state after them. His list
// takes TotCh slots, the last of them its end, right after the list before it.
uint32_t MakeStudent(Tables& t, int32_t i, uint32_t s, const Lanes& lanes) {
  TStudRec& st = t.Stud[i];
  Number(st.Name, kStudPrefix, i, 6);
  s = s * RandMul + RandInc;
  st.Score = Draw(s, GenMinScore, GenMaxScore);
  st.Category = 0;  // the tables may hold a loaded population's
  st.School = st.ChoiceNo = 0;
  st.Pool = 0;
  st.Place = 0;
  st.First = static_cast<uint32_t>(i - 1) * static_cast<uint32_t>(t.TotCh);
  uint16_t* ch = t.Choices.data() + st.First;
  s = DrawChoices(ch, t.TotCh, s, lanes);
  ch[t.TotCh] = 0;
  t.Rank[i] = {st.Score, i, 0};
  return s;
}

}  // namespace

uint32_t NextRandom(uint32_t& seed, uint32_t n) {
  seed = seed * RandMul + RandInc;
  return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

uint16_t RandRange(uint32_t& seed, uint16_t lo, uint16_t hi) {
  return static_cast<uint16_t>(lo + NextRandom(seed, static_cast<uint32_t>(hi - lo + 1)));
}

uint32_t Advance(uint32_t seed, uint64_t draws) {
  return Jump::Draws(draws)(seed);
}

uint64_t DrawsOfStudent(int32_t choices) {
  return 1 + static_cast<uint64_t>(choices);
}

uint64_t DrawsOfPopulation(int32_t students, int32_t choices) {
  return static_cast<uint64_t>(students) * DrawsOfStudent(choices) + GenSch;
}

void InitStudents(Tables& t, Context& run, Progress& p) {
  const Lanes lanes;
  if (Counting(run, p)) {
    // The box shows each count at the moment the student it follows is complete.
    for (int32_t i = 1; i <= t.TotStud; ++i) {
      run.RandSeed = MakeStudent(t, i, run.RandSeed, lanes);
      run.IterCount = i;
      ShowProgress(run, p, 100);
    }
    return;
  }
  if (t.TotStud < 1) return;
  // Without progress the counter only ends at TotStud, so blocks of students are drawn apart,
  // each from its own jump ahead: student i starts after (i - 1) * (1 + TotCh) draws.
  const uint64_t perStud = DrawsOfStudent(t.TotCh);
  const uint32_t seed0 = run.RandSeed;
  const int32_t threads = run.Exec.Workers(t.TotStud, 4096);
  // Threads start at different moments, so each takes the next block of students when free.
  const int32_t blocks = std::min(t.TotStud, threads == 1 ? 1 : 8 * threads);
  std::atomic<int32_t> next{0};
  run.Exec.RunEach(threads, [&](int32_t) {
    for (int32_t k; (k = next.fetch_add(1)) < blocks;) {
      const int32_t lo = 1 + static_cast<int32_t>(int64_t{t.TotStud} * k / blocks);
      const int32_t hi = static_cast<int32_t>(int64_t{t.TotStud} * (k + 1) / blocks);
      uint32_t s = Jump::Draws(perStud * static_cast<uint64_t>(lo - 1))(seed0);
      for (int32_t i = lo; i <= hi; ++i) s = MakeStudent(t, i, s, lanes);
    }
  });
  run.RandSeed = Jump::Draws(perStud * static_cast<uint64_t>(t.TotStud))(seed0);
  run.IterCount = t.TotStud;
}

void InitSchools(Tables& t, Context& run) {
  t.TotSch = GenSch;
  for (uint16_t c = 1; c <= GenSch; ++c) {
    TSchRec& s = t.Sch[c];
    Number(s.Name, kSchPrefix, c, 4);
    s.Count = 0;
    s.Seats = RandRange(run.RandSeed, GenMinSeats, GenMaxSeats);
    s.MinScore = 0;
    s.Last = 0;
    s.Base = 0;
    s.Top = 0;
    t.SchRank[c].SchNo = c;
  }
}

void Resample(const Tables& from, uint32_t seed, Tables& t) {
  const int32_t n = from.TotStud;
  const auto rows = static_cast<size_t>(n) + 1;
  // The draws first: the copies then read the loaded rows in an order known ahead, and fetch
  // them ahead, since each is a miss somewhere in a large population.
  std::vector<int32_t> drawn(rows);
  for (size_t j = 1; j < rows; ++j)
    drawn[j] = static_cast<int32_t>(NextRandom(seed, static_cast<uint32_t>(n))) + 1;
  t.TotStud = n;
  t.TotCh = from.TotCh;
  t.TotSch = from.TotSch;
  t.Stud.Resize(rows);
  t.Rank.Resize(rows);
  // Room for the longest lists; only the pages the drawn lists reach are backed.
  const size_t room = static_cast<size_t>(n) * static_cast<size_t>(from.TotCh) + 1;
  t.Choices.Resize(room + Tables::kListPad);
  constexpr size_t kAhead = 16;  // rows ahead whose list is fetched; their records twice as far
  size_t used = 1;
  for (size_t j = 1; j < rows; ++j) {
    if (j + 2 * kAhead < rows) {
      // A 48-byte record may straddle two lines: its name starts it, First ends it.
      const TStudRec& far = from.Stud[static_cast<size_t>(drawn[j + 2 * kAhead])];
      Prefetch(&far);
      Prefetch(&far.First);
    }
    if (j + kAhead < rows) {
      const uint16_t* ahead = from.Choice(drawn[j + kAhead]);
      Prefetch(ahead + 1);
      Prefetch(ahead + 32);
    }
    const TStudRec& src = from.Stud[static_cast<size_t>(drawn[j])];
    TStudRec& dst = t.Stud[j];
    dst.Name = src.Name;
    dst.Category = src.Category;
    dst.Score = src.Score;
    dst.First = static_cast<uint32_t>(used - 1);
    const uint16_t* list = from.Choices.data() + src.First;
    uint16_t* out = t.Choices.data() + dst.First;
    size_t a = 1;
    for (; list[a] != 0; ++a) out[a] = list[a];
    out[a] = 0;
    used += a;
  }
  // What an earlier year left past the lists must read as the padding's zeros.
  t.Choices.Resize(used + Tables::kListPad);
  std::fill(t.Choices.begin() + used, t.Choices.end(), uint16_t{0});
  t.Sch.Assign(from.Sch);
  t.SchRank.Resize(static_cast<size_t>(from.TotSch) + 1);
  t.Pools.Assign(from.Pools);
  t.PoolBegin.Assign(from.PoolBegin);
  t.Categories = from.Categories;
}

}  // namespace core
