#include "core/tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <type_traits>

#include "core/parallel.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {

static_assert(std::is_trivially_default_constructible_v<Tables>);

namespace {

#if defined(__linux__)
constexpr std::size_t kHuge = std::size_t{2} << 20;
constexpr std::size_t kSize = (sizeof(Tables) + kHuge - 1) / kHuge * kHuge;
constexpr std::size_t kAsked = kSize + kHuge;

// Fresh anonymous pages read as zero and are touched only when a run first writes them; on
// 2 MB pages the first run of the largest size takes a few dozen page faults, not twelve
// thousand, and the placement's scattered reads of the student table miss the TLB less.
void* Map() {
  void* raw = mmap(nullptr, kAsked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (at + kHuge - 1) / kHuge * kHuge;
  if (aligned > at) munmap(raw, aligned - at);
  if (const std::uintptr_t end = at + kSize + kHuge; end > aligned + kSize)
    munmap(reinterpret_cast<void*>(aligned + kSize), end - aligned - kSize);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, kSize, MADV_HUGEPAGE);  // a hint; without it the pages are simply small
  return p;
}
void Unmap(Tables* t) {
  munmap(t, kSize);
}
#else
constexpr std::size_t kAsked = sizeof(Tables);
void* Map() {
  return std::calloc(1, sizeof(Tables));
}
void Unmap(Tables* t) {
  std::free(t);
}
#endif

}  // namespace

TablesPtr Tables::Create() {
  // C++20 starts the lifetime of an implicit-lifetime aggregate in zeroed storage.
  errno = 0;
  void* p = Map();
  if (!p) throw TablesUnavailable(kAsked, std::generic_category().message(errno ? errno : ENOMEM));
  return TablesPtr(static_cast<Tables*>(p), Unmap);
}

void BackPages(Tables& t) {
  constexpr std::size_t kPage = 4096;
  auto* bytes = reinterpret_cast<volatile unsigned char*>(&t);
  const std::size_t pages = (sizeof(Tables) + kPage - 1) / kPage;
  const auto n = static_cast<int32_t>(std::clamp(Cores(), 1, 8));
  RunEach(t, n, [&](int32_t k) {
    for (std::size_t page = pages * k / n; page < pages * (k + 1) / n; ++page) {
      const std::size_t at = std::min(page * kPage, sizeof(Tables) - 1);
      bytes[at] = bytes[at];  // a write fault backs the page; the byte keeps its value
    }
  });
}

bool HasPlacement(const Tables& t) {
  for (int c = 1; c <= t.TotSch; ++c)
    if (t.Sch[c].Count > 0) return true;
  return false;
}

}  // namespace core
