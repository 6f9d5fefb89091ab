#include "core/tables.h"

#include <algorithm>

namespace core {

void Tables::Size(int32_t students, std::size_t slots, int32_t schools) {
  const auto n = static_cast<std::size_t>(students) + 1;
  const auto k = static_cast<std::size_t>(schools) + 1;
  try {
    Stud.Resize(n);
    Rank.Resize(n);
    Choices.Resize(slots + kListPad);
    Sch.Resize(k);
    SchRank.Resize(k);
    // A scan may read past the last list's end; what it finds there must name no school.
    std::fill(Choices.begin() + slots, Choices.end(), uint16_t{0});
  } catch (const TablesUnavailable& e) {
    // Told as the whole the population needs, which is what a user can act on.
    const std::size_t all = n * (sizeof(TStudRec) + sizeof(TRankRec)) +
                            (slots + kListPad) * sizeof(uint16_t) +
                            k * (sizeof(TSchRec) + sizeof(TSchRankRec));
    throw TablesUnavailable(all, e.what());
  }
}

Tables Tables::Copy() const {
  Tables t;
  t.Assign(*this);
  return t;
}

void Tables::Assign(const Tables& from) {
  TotStud = from.TotStud;
  TotCh = from.TotCh;
  TotSch = from.TotSch;
  TotAdmitted = from.TotAdmitted;
  TotSeats = from.TotSeats;
  Stud.Assign(from.Stud);
  Choices.Assign(from.Choices);
  Rank.Assign(from.Rank);
  Sch.Assign(from.Sch);
  SchRank.Assign(from.SchRank);
  Pools.Assign(from.Pools);
  PoolBegin.Assign(from.PoolBegin);
  Categories = from.Categories;
}

}  // namespace core
