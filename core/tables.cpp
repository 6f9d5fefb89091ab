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
  t.TotStud = TotStud;
  t.TotCh = TotCh;
  t.TotSch = TotSch;
  t.TotAdmitted = TotAdmitted;
  t.TotSeats = TotSeats;
  t.Stud = Stud.Copy();
  t.Choices = Choices.Copy();
  t.Rank = Rank.Copy();
  t.Sch = Sch.Copy();
  t.SchRank = SchRank.Copy();
  t.Pools = Pools.Copy();
  t.PoolBegin = PoolBegin.Copy();
  t.Categories = Categories;
  return t;
}

}  // namespace core
