/*
 * Generates students and schools from one running seed, sorts the rank entries by falling score
 * and admits students in that order. Both generators advance run.RandSeed, so swapping them or
 * adding a draw changes the data that follows. Placement links rank positions through Next, with
 * each school's Last as the head of its list and 0 as the end, so the sort has to come first.
 */
#include "reference/reference.h"

#include <string_view>
#include <utility>

namespace reference {

using core::ShortStr;
using core::TRankRec;
using core::TSchRankRec;
using core::TSchRec;
using core::TStudRec;

namespace {

// "ΜΑΘΗΤΗΣ No." and "ΣΧΟΛΗ No." in Windows-1253.
constexpr std::string_view kStudPrefix = "\xCC\xC1\xC8\xC7\xD4\xC7\xD3 No.";
constexpr std::string_view kSchPrefix = "\xD3\xD7\xCF\xCB\xC7 No.";

// Writes the low digits of value, padded with zeros: 12 in six digits gives 000012. The prefix and
// digits together must fit in N bytes.
template <int N>
void Number(ShortStr<N>& name, std::string_view prefix, int32_t value, int digits) {
  char buf[N];
  int len = 0;
  for (char ch : prefix) buf[len++] = ch;
  for (int d = digits - 1; d >= 0; --d, value /= 10)
    buf[len + d] = static_cast<char>('0' + value % 10);
  name.assign({buf, static_cast<size_t>(len + digits)});
}

}  // namespace

// The seed wraps modulo 2^32, and the high half of seed * n gives a result from 0 to n - 1. From
// seed 0 with n = 1001, the first two results are 0 and 31.
uint32_t NextRandom(uint32_t& seed, uint32_t n) {
  seed = seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

// Both ends are included. The width is computed as int, so the full range 0 to 65535 gives 65536
// instead of wrapping to 0.
uint16_t RandRange(uint32_t& seed, uint16_t lo, uint16_t hi) {
  return static_cast<uint16_t>(lo + NextRandom(seed, static_cast<uint32_t>(hi - lo + 1)));
}

void InitStudents(core::Tables& t, core::Context& run, core::Progress& p) {
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    TStudRec& s = t.Stud[i];
    Number(s.Name, kStudPrefix, i, 6);
    s.Score = RandRange(run.RandSeed, 1000, 2000);
    s.School = s.ChoiceNo = 0;
    s.Place = 0;
    s.First = static_cast<uint32_t>((i - 1) * t.TotCh);
    uint16_t* choice = t.Choice(i);
    for (int32_t j = 1; j <= t.TotCh; ++j) choice[j] = RandRange(run.RandSeed, 1, core::GenSch);
    // The last slot is drawn and then overwritten by the end marker. Skipping that draw would
    // shift the random sequence for everything after it.
    choice[t.TotCh] = 0;
    t.Rank[i] = {s.Score, i, 0};
    run.IterCount = i;
    core::ShowProgress(run, p, 100);
  }
}

void InitSchools(core::Tables& t, core::Context& run) {
  t.TotSch = core::GenSch;
  for (uint16_t c = 1; c <= core::GenSch; ++c) {
    TSchRec& s = t.Sch[c];
    Number(s.Name, kSchPrefix, c, 4);
    s.Count = 0;
    s.Seats = RandRange(run.RandSeed, core::GenMinSeats, core::GenMaxSeats);
    s.Last = 0;
    s.Base = 0;
    s.Top = 0;
    t.SchRank[c].SchNo = c;
  }
}

namespace {

uint16_t Key(const TRankRec& r) {
  return r.Score;
}
uint16_t Key(const TSchRankRec& r) {
  return r.Key;
}

// Hoare partition around the middle entry's key; equal keys stop both scans and are exchanged.
template <typename Entry, typename Index>
void QSort(core::Context& run, core::Progress& p, Entry* a, Index L, Index R) {
  // Larger keys go left, so the result is descending. Entries with equal keys may change order,
  // and another pivot or scan could give a different tie order.
  const uint16_t pivot = Key(a[(L + R) / 2]);
  Index i = L;
  Index j = R;
  do {
    while (pivot < Key(a[i])) ++i;
    while (pivot > Key(a[j])) --j;
    // Equality matters: when both scans meet on one entry, each must step past it or the loop
    // would never end.
    if (i <= j) {
      std::swap(a[i], a[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (L < j) QSort(run, p, a, L, j);
  if (i < R) QSort(run, p, a, i, R);
  core::ShowProgress(run, p, 100);
}

}  // namespace

void QSortStud(core::Tables& t, core::Context& run, core::Progress& p, int32_t L, int32_t R) {
  QSort(run, p, t.Rank.data(), L, R);
}

void QSortSch(core::Tables& t, core::Context& run, core::Progress& p, uint16_t L, uint16_t R) {
  // Signed indices: the scan below may step j to L-1, which must not wrap at L = 0.
  QSort(run, p, t.SchRank.data(), int32_t{L}, int32_t{R});
}

// Each list has its lowest score at the head and, within that score, the worst choice number. An
// eviction moves the walk back so that the student put out tries again from the first choice;
// students already placed are skipped on the way forward.
void PlaceStudents(core::Tables& t, core::Trace& trace) {
  const int32_t traced = trace.TracedSchool();
  int32_t pos = 0;
  while (pos < t.TotStud) {
    ++pos;
    const uint16_t score = t.Rank[pos].Score;
    const int32_t sid = t.Rank[pos].StudNo;
    TStudRec& st = t.Stud[sid];
    if (st.School != 0) continue;
    const uint16_t* choice = t.Choice(sid);
    uint16_t j = 1;
    bool placed = false;
    while (choice[j] != 0 && !placed) {
      const uint16_t c = choice[j];
      TSchRec& sch = t.Sch[c];
      int32_t resume = pos;
      ++sch.Count;  // the seat is taken tentatively
      TRankRec head;
      for (;;) {
        const int32_t e = sch.Last;
        head = t.Rank[e];
        // This applies even while seats are free, which keeps the list in order. With one seat, a
        // first choice at rank 2 puts out an equal score at rank 1 held by a second choice: Count
        // goes 1, 2, 1 and resume becomes 0.
        if (!(score == head.Score && t.Stud[head.StudNo].ChoiceNo > j)) break;
        // Same score through a worse choice: the newcomer takes the seat, the head goes back.
        sch.Last = head.Next;
        t.Rank[e].Next = 0;
        TStudRec& out = t.Stud[head.StudNo];
        out.School = out.ChoiceNo = 0;
        out.Place = 0;
        --sch.Count;
        // One less than the evicted rank, because the outer loop increments pos first. A rank
        // beyond pos needs no step back, as the walk will still reach it.
        if (e <= resume) resume = e - 1;
        if (c == traced && score == sch.Base) trace.Evicting(sid, head.StudNo);
        placed = true;
      }
      // A full school still admits a student who equals the head in both score and choice number,
      // so Count can exceed Seats.
      if (!placed &&
          ((score == sch.Base && t.Stud[head.StudNo].ChoiceNo == j) || sch.Count <= sch.Seats)) {
        if (sch.Count > sch.Seats) trace.ExtraAdding(sid, c);
        placed = true;
      }
      if (placed) {
        sch.Base = score;
        t.Rank[pos].Next = sch.Last;
        sch.Last = pos;
        st.School = c;
        st.ChoiceNo = j;
        st.Place = sch.Count;
        if (sch.Count == 1) sch.Top = score;
        pos = resume;
      } else {
        --sch.Count;
      }
      if (placed && (sch.Count >= sch.Seats || c == traced))
        trace.Admitted(c, score, sid, sch.Count, sch.Seats);
      ++j;
    }
  }
}

}  // namespace reference
