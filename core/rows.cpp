#include "core/rows.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {
namespace {

constexpr std::size_t kPage = 4096;
// From this size on a table asks for 2 MB pages: the first run of a large population then takes
// a few dozen page faults, not thousands, and scattered reads miss the TLB less.
constexpr std::size_t kHuge = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t unit) {
  return (n + unit - 1) / unit * unit;
}

[[noreturn]] void Refused(std::size_t bytes, int err) {
  throw TablesUnavailable(bytes, std::generic_category().message(err ? err : ENOMEM));
}

#if defined(__linux__)
// Fresh pages; a large table starts on a 2 MB boundary, where the system can back it with
// 2 MB pages from the first touch.
void* Map(std::size_t bytes) {
  const std::size_t extra = bytes >= kHuge ? kHuge : 0;
  void* raw =
      mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED || extra == 0) return raw;
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(at, kHuge);
  if (aligned > at) munmap(raw, aligned - at);
  if (const std::uintptr_t end = at + bytes + extra; end > aligned + bytes)
    munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  return reinterpret_cast<void*>(aligned);
}
#endif

}  // namespace

Pages& Pages::operator=(Pages&& other) noexcept {
  if (this != &other) {
    this->~Pages();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

#if defined(__linux__)

Pages::~Pages() {
  if (data_) munmap(data_, mapped_);
  data_ = nullptr;
  mapped_ = size_ = 0;
}

void Pages::Resize(std::size_t bytes) {
  if (bytes <= size_) {
    // What lies past the size must read as zero when the table grows again: whole pages go back
    // to the system, the rest of the last one is cleared.
    auto* at = static_cast<unsigned char*>(data_);
    const std::size_t keep = RoundUp(bytes, kPage);
    if (keep < size_) madvise(at + keep, RoundUp(size_, kPage) - keep, MADV_DONTNEED);
    if (bytes < size_) std::memset(at + bytes, 0, std::min(keep, size_) - bytes);
    size_ = bytes;
    return;
  }
  if (bytes > mapped_) {
    // Growing by half again at least, so that a table filled row by row moves its pages a
    // logarithmic number of times.
    const std::size_t want = RoundUp(std::max(bytes, mapped_ + mapped_ / 2), kPage);
    errno = 0;
    void* p = data_ ? mremap(data_, mapped_, want, MREMAP_MAYMOVE) : Map(want);
    if (p == MAP_FAILED) Refused(bytes, errno);
    if (want >= kHuge) madvise(p, want, MADV_HUGEPAGE);  // a hint; without it pages are small
    data_ = p;
    mapped_ = want;
  }
  size_ = bytes;
}

#else

Pages::~Pages() {
  std::free(data_);
  data_ = nullptr;
  mapped_ = size_ = 0;
}

void Pages::Resize(std::size_t bytes) {
  if (bytes > mapped_) {
    void* p = std::realloc(data_, bytes);
    if (!p) Refused(bytes, ENOMEM);
    std::memset(static_cast<unsigned char*>(p) + mapped_, 0, bytes - mapped_);
    data_ = p;
    mapped_ = bytes;
  } else if (bytes < size_) {
    std::memset(static_cast<unsigned char*>(data_) + bytes, 0, size_ - bytes);
  }
  size_ = bytes;
}

#endif

}  // namespace core
