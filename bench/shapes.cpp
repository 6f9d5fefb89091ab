/*
 * Builds a synthetic population in memory from a fixed seed. Make first draws the schools'
 * popularity and seats from one generator on the calling thread, then lets workers take blocks of
 * students from a shared counter, each block with its own generator seeded from the block's
 * number. Which worker takes a block therefore does not change the result. The rank rows come back
 * filled in student order, not yet sorted.
 */
#include "bench/shapes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "text/cp1253.h"

namespace shapes {
namespace {

constexpr uint64_t kSeed = 20240611;
constexpr int32_t kBlock = 4096;  // students drawn from one seed, so that threads do not matter

// n must not have more digits than asked for: the unsigned subtraction would wrap. 42 with 5
// digits gives "00042".
std::string Numbered(std::string_view prefix, int32_t n, int digits) {
  std::string s = std::to_string(n);
  return std::string(prefix) + std::string(static_cast<std::size_t>(digits) - s.size(), '0') + s;
}

}  // namespace

const Shape* Find(std::string_view name) {
  for (const Shape& s : kShapes)
    if (s.name == name) return &s;
  return nullptr;
}

core::Tables Make(const Shape& shape, const core::Executor& exec) {
  const int32_t n = shape.students;
  const int32_t k = shape.schools;
  // A list without repeats cannot be longer than the schools; without this cap the redraw below
  // would never end.
  const int32_t len = std::min(shape.choices, k);
  core::Tables t;
  t.Size(n, static_cast<std::size_t>(n) * static_cast<std::size_t>(len + 1) + 1, k);
  t.TotStud = n;
  t.TotSch = k;
  t.TotCh = len + 1;

  std::mt19937_64 rng(kSeed);
  std::vector<int32_t> rank(static_cast<std::size_t>(k));
  std::iota(rank.begin(), rank.end(), 1);
  std::shuffle(rank.begin(), rank.end(), rng);
  std::vector<double> weight(static_cast<std::size_t>(k));
  for (std::size_t c = 0; c < weight.size(); ++c) weight[c] = std::pow(rank[c], -0.8);
  const double sum = std::accumulate(weight.begin(), weight.end(), 0.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> noise(weight.size());
  for (double& v : noise) v = unit(rng);
  const double noiseSum = std::accumulate(noise.begin(), noise.end(), 0.0);
  const double seats = 0.85 * n;
  const std::string name = text::FromUtf8("ΣΧΟΛΗ ");
  for (int32_t c = 1; c <= k; ++c) {
    core::TSchRec& s = t.Sch[c];
    const auto at = static_cast<std::size_t>(c - 1);
    const double share = 0.5 * weight[at] / sum + 0.5 * noise[at] / noiseSum;
    s.Seats = static_cast<uint16_t>(std::clamp(std::lround(seats * share), 1L, 65535L));
    s.Name.assign(Numbered(name, c, 5));
    t.SchRank[c].SchNo = static_cast<uint16_t>(c);
  }
  std::vector<double> cumulative(weight.size());
  std::partial_sum(weight.begin(), weight.end(), cumulative.begin());

  const std::string prefix = text::FromUtf8("ΥΠΟΨΗΦΙΟΣ ");
  const int32_t blocks = (n + kBlock - 1) / kBlock;
  std::atomic<int32_t> next{0};
  exec.RunEach(exec.Workers(n, kBlock), [&](int32_t) {
    // For each school, the last student who named it. Student numbers are unique and start at 1,
    // so it needs no clearing between students.
    std::vector<int32_t> seen(static_cast<std::size_t>(k) + 1);
    for (int32_t b; (b = next.fetch_add(1)) < blocks;) {
      // The + 1 keeps block 0 off the stream that drew the schools.
      std::mt19937_64 r(kSeed + static_cast<uint64_t>(b) + 1);
      std::normal_distribution<double> score(13000.0, 3500.0);
      std::uniform_real_distribution<double> pick(0.0, cumulative.back());
      for (int32_t i = 1 + b * kBlock; i <= std::min(n, (b + 1) * kBlock); ++i) {
        core::TStudRec& st = t.Stud[i];
        st.Name.assign(Numbered(prefix, i, 7));
        st.Score = static_cast<uint16_t>(std::clamp(std::lround(score(r)), 1L, 20000L));
        st.First = static_cast<uint32_t>(i - 1) * static_cast<uint32_t>(len + 1);
        uint16_t* ch = t.Choice(i);
        for (int32_t j = 1; j <= len; ++j) {
          int32_t c;
          do {
            // The school whose stretch of the running sum holds the draw: sums 3, 5, 6 and a draw
            // of 3.2 give school 2. Stopping the search one short of the end keeps a draw at the
            // very top within school k.
            c = 1 + static_cast<int32_t>(
                        std::upper_bound(cumulative.begin(), cumulative.end() - 1, pick(r)) -
                        cumulative.begin());
          } while (seen[static_cast<std::size_t>(c)] == i);
          seen[static_cast<std::size_t>(c)] = i;
          ch[j] = static_cast<uint16_t>(c);
        }
        t.Rank[i] = {st.Score, i, 0};
      }
    }
  });
  return t;
}

}  // namespace shapes
