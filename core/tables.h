#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows.h"

namespace core {

// What the tables can hold: a population of up to MaxStud students, each naming up to
// MaxCh - 1 schools (the last slot ends his list), and up to MaxSch schools, each with up to
// MaxCategories pools of reserved seats.
constexpr int32_t MaxStud = 1000000;
constexpr int32_t MaxCh = 251;
constexpr int32_t MaxSch = 20000;
constexpr int32_t MaxCategories = 8;

// What the generator makes: GenMinStud..GenMaxStud students with GenMinCh..GenMaxCh choice
// slots, scores GenMinScore..GenMaxScore, and exactly GenSch schools, each with
// GenMinSeats..GenMaxSeats seats.
constexpr int32_t GenMinStud = 5000;
constexpr int32_t GenMaxStud = 200000;
constexpr int32_t GenMinCh = 10;
constexpr int32_t GenMaxCh = 100;
constexpr int32_t GenSch = 300;
constexpr uint16_t GenMinScore = 1000;
constexpr uint16_t GenMaxScore = 2000;
constexpr uint16_t GenMinSeats = 60;
constexpr uint16_t GenMaxSeats = 300;

// Length-prefixed single-byte text (Windows-1253), at most N characters.
template <int N>
struct ShortStr {
  uint8_t len;
  char chars[N];

  std::string_view view() const { return {chars, len}; }
  void assign(std::string_view s) {
    len = static_cast<uint8_t>(s.size() < N ? s.size() : N);
    for (int i = 0; i < len; ++i) chars[i] = s[i];
  }
};

struct TStudRec {
  ShortStr<30> Name;
  uint8_t Category;  // 0 = none, else k for Tables::Categories[k - 1]
  uint16_t Score;
  uint16_t School;    // 0 = not admitted
  uint16_t ChoiceNo;  // 1-based choice that admitted him; 0 = none
  uint8_t Pool;       // the category whose reserved seats admitted him; 0 = the general seats
  int32_t Place;      // his seats' Count right after his admission
  uint32_t First;     // his list: Tables::Choices[First + j] is choice j, the first 0 ends it
};

struct TSchRec {
  ShortStr<40> Name;
  uint16_t Seats;
  uint16_t MinScore;  // 0 = none
  uint16_t Top;
  uint16_t Base;
  int32_t Count;  // admitted to the general seats, tie extras included
  int32_t Last;   // Rank position of the newest admission; 0 = empty
};

// A school's seats reserved for one category, placed as the general seats are.
struct TPoolRec {
  uint16_t School;
  uint8_t Category;
  uint16_t Seats;
  uint16_t Top;
  uint16_t Base;
  int32_t Count;
  int32_t Last;
};

struct TRankRec {
  uint16_t Score;
  int32_t StudNo;
  int32_t Next;  // Rank position of the admission before this one at the same seats
};

struct TSchRankRec {
  uint16_t Key;
  uint16_t SchNo;
};

// One population and its placement, sized to it. Entry 0 of Stud, Rank and Sch is an all-zero
// sentinel that is never written, so position 0 reads as "nobody": score 0, student 0, choice
// number 0, an empty list.
struct Tables {
  int32_t TotStud = 0;
  int32_t TotCh = 0;   // list slots of the longest list: its choices and its end
  int32_t TotSch = 0;  // schools 1..TotSch; GenSch for every generated population
  int64_t TotAdmitted = 0;
  int64_t TotSeats = 0;

  Rows<TStudRec> Stud;        // 0..TotStud
  Rows<uint16_t> Choices;     // every list, each ended by a 0, then kListPad zeros
  Rows<TRankRec> Rank;        // 0..TotStud
  Rows<TSchRec> Sch;          // 0..TotSch
  Rows<TSchRankRec> SchRank;  // 0..TotSch
  // Reserved seats, school by school and, within a school, in the order of Categories; entry 0
  // is unused. School c's pools are Pools[PoolBegin[c] .. PoolBegin[c + 1]); without categories
  // both are empty.
  Rows<TPoolRec> Pools;
  Rows<int32_t> PoolBegin;
  std::vector<std::string> Categories;  // their names, as the files spell them

  // Zeros after the last list, so that a scan may read a few slots past any list's end.
  static constexpr int32_t kListPad = 16;

  const uint16_t* Choice(int32_t s) const { return Choices.data() + Stud[s].First; }
  uint16_t* Choice(int32_t s) { return Choices.data() + Stud[s].First; }
  int32_t Pool(uint16_t c, uint8_t category) const;
  bool HasPools() const { return Pools.size() > 1; }
  bool HasMinimum() const;

  // Room for students 0..students, list slots and schools 0..schools; entries past what a
  // table held read as zero.
  void Size(int32_t students, std::size_t slots, int32_t schools);
  // A population of its own with the same contents.
  Tables Copy() const;
  // The contents of from, in the pages these tables already have where they suffice.
  void Assign(const Tables& from);
};

// The pool of school c for the category, or 0 when it has none.
inline bool Tables::HasMinimum() const {
  for (int32_t c = 1; c <= TotSch; ++c)
    if (Sch[c].MinScore > 0) return true;
  return false;
}

inline int32_t Tables::Pool(uint16_t c, uint8_t category) const {
  if (category == 0 || PoolBegin.size() == 0) return 0;
  for (int32_t p = PoolBegin[c]; p < PoolBegin[c + 1u]; ++p)
    if (Pools[static_cast<std::size_t>(p)].Category == category) return p;
  return 0;
}

}  // namespace core
