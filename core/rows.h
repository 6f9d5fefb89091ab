#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace core {

// A hint to fetch the row that a loop over the tables will read next.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The system would not give the tables their memory; what() is its reason.
class TablesUnavailable : public std::runtime_error {
 public:
  TablesUnavailable(std::size_t bytes, const std::string& reason)
      : std::runtime_error(reason), bytes_(bytes) {}
  int64_t Mib() const { return static_cast<int64_t>((bytes_ + (1 << 20) - 1) >> 20); }

 private:
  std::size_t bytes_;
};

// Bytes straight from the system: they read as zero where nothing was written, pages are backed
// only when first written, and a resize moves pages rather than copying bytes. Whatever lies
// past the size reads as zero, so a table that grows again finds zeros there.
class Pages {
 public:
  Pages() = default;
  Pages(Pages&& other) noexcept { *this = std::move(other); }
  Pages& operator=(Pages&& other) noexcept;
  ~Pages();

  void* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Throws TablesUnavailable when the memory cannot be had; the contents up to the smaller size
  // stay as they were.
  void Resize(std::size_t bytes);

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

// A table of plain records, numbered from 0, sized to the population it holds.
template <typename T>
class Rows {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  Rows() = default;
  explicit Rows(std::size_t n) { Resize(n); }
  Rows(Rows&&) noexcept = default;
  Rows& operator=(Rows&&) noexcept = default;

  std::size_t size() const { return size_; }
  T* data() { return static_cast<T*>(pages_.data()); }
  const T* data() const { return static_cast<const T*>(pages_.data()); }
  T& operator[](std::size_t i) {
    assert(i < size_);
    return data()[i];
  }
  const T& operator[](std::size_t i) const {
    assert(i < size_);
    return data()[i];
  }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  // New entries read as zero; entries past n are forgotten.
  void Resize(std::size_t n) {
    pages_.Resize(n * sizeof(T));
    size_ = n;
  }
  Rows Copy() const {
    Rows out;
    out.Assign(*this);
    return out;
  }
  // The same entries as from, in the pages this table already has where they suffice.
  void Assign(const Rows& from) {
    Resize(from.size_);
    if (size_ > 0) std::memcpy(data(), from.data(), size_ * sizeof(T));
  }

 private:
  Pages pages_;
  std::size_t size_ = 0;
};

}  // namespace core
