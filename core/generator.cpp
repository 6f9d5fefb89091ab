#include "core/generator.h"

#include <string_view>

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
  for (int d = digits - 1; d >= 0; --d, value /= 10) buf[len + d] = static_cast<char>('0' + value % 10);
  name.assign({buf, static_cast<size_t>(len + digits)});
}

}  // namespace

uint32_t NextRandom(uint32_t& seed, uint32_t n) {
  seed = seed * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
}

uint16_t RandRange(uint32_t& seed, uint16_t lo, uint16_t hi) {
  return static_cast<uint16_t>(lo + NextRandom(seed, static_cast<uint32_t>(hi - lo + 1)));
}

void InitStudents(Tables& t, Progress& p) {
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    TStudRec& s = t.Stud[i];
    Number(s.Name, kStudPrefix, i, 6);
    s.Score = RandRange(t.RandSeed, 1000, 2000);
    s.School = s.ChoiceNo = s.Place = 0;
    for (int32_t j = 1; j <= t.TotCh; ++j) s.Choice[j] = RandRange(t.RandSeed, 1, 300);
    s.Choice[t.TotCh] = 0;
    t.Rank[i] = {s.Score, i, 0};
    t.IterCount = i;
    ShowProgress(t, p, 100);
  }
}

void InitSchools(Tables& t) {
  for (uint16_t c = 1; c <= MaxSch; ++c) {
    TSchRec& s = t.Sch[c];
    Number(s.Name, kSchPrefix, c, 4);
    s.Count = 0;
    s.Seats = RandRange(t.RandSeed, 60, 300);
    s.Last = 0;
    s.Base = 0;
    s.Top = 0;
    t.SchRank[c].SchNo = c;
  }
}

}  // namespace core
