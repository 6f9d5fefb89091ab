#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

class Crew;

constexpr int32_t MaxStud = 200000;
constexpr int32_t MaxCh = 100;
constexpr int32_t MaxSch = 1000;  // schools the tables hold; a population has TotSch of them
constexpr int32_t MaxList = 400;

// What the generator makes: exactly GenSch schools, each with GenMinSeats..GenMaxSeats seats.
constexpr int32_t GenSch = 300;
// Its scores, GenMinScore..GenMaxScore.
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
  uint16_t Score;
  uint16_t School;             // 0 = not admitted
  uint16_t ChoiceNo;           // 1-based choice that admitted him; 0 = none
  uint16_t Place;              // school's Count right after his admission
  uint16_t Choice[MaxCh + 1];  // 1-based; slot 0 unused; the first 0 ends the list
};

struct TSchRec {
  ShortStr<40> Name;
  uint16_t Count;
  uint16_t Seats;
  int32_t Last;  // Rank position of the newest admission; 0 = empty
  uint16_t Top;
  uint16_t Base;
};

struct TRankRec {
  uint16_t Score;
  int32_t StudNo;
  int32_t Next;  // Rank position of the admission before this one at the same school
};

struct TSchRankRec {
  uint16_t Key;
  uint16_t SchNo;
};

// All state of one simulated year. Entry 0 of Stud and Rank is an all-zero sentinel that is
// never written, so position 0 reads as "nobody": score 0, student 0, choice number 0.
struct Tables {
  TStudRec Stud[MaxStud + 1];
  TSchRec Sch[MaxSch + 1];
  TRankRec Rank[MaxStud + 1];
  TSchRankRec SchRank[MaxSch + 1];
  int32_t SchList[MaxList + 1];

  int32_t TotStud;
  int32_t TotCh;
  int32_t TotSch;  // schools 1..TotSch; GenSch for every generated population
  int32_t TotAdmitted;
  int32_t TotSeats;
  int32_t IterCount;
  bool Verbose;
  uint32_t RandSeed;
  int32_t Threads;  // worker threads a step may use; 0 = one per core. Results never depend on it.
  Crew* Helpers;    // parked threads the steps hand work to; none: a step starts its own

  // Zero-filled once for the maxima; pages are touched only when a run first writes them.
  // Throws TablesUnavailable when the memory cannot be had.
  static std::unique_ptr<Tables, void (*)(Tables*)> Create();
};

using TablesPtr = std::unique_ptr<Tables, void (*)(Tables*)>;

// The system would not give the tables their memory; what() is its reason.
class TablesUnavailable : public std::runtime_error {
 public:
  TablesUnavailable(std::size_t bytes, const std::string& reason)
      : std::runtime_error(reason), bytes_(bytes) {}
  int64_t Mib() const { return static_cast<int64_t>((bytes_ + (1 << 20) - 1) >> 20); }

 private:
  std::size_t bytes_;
};

// Backs every page of the tables now, on several threads, so that no step pays for first
// touches; their contents stay as they are.
void BackPages(Tables& t);

// True when any school holds admissions, i.e. a placement has run on this population.
bool HasPlacement(const Tables& t);

}  // namespace core
