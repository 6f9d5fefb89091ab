#include <csv.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/parallel.h"
#include "io/atomic.h"
#include "io/population.h"
#include "text/cp1253.h"
#include "text/quote.h"
#include "text/utf8.h"

namespace io {
namespace {

// No cell of a valid file comes near this; a longer one is refused rather than buffered.
constexpr std::size_t kMaxCell = 64 * 1024;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// What is wrong with a cell, in the command line's English and the window's Greek.
struct Fault {
  std::string en, el;
};
Fault Prefixed(std::string_view what, Fault f) {
  return {std::string(what) + ": " + f.en, std::string(what) + ": " + f.el};
}

void* BoundedRealloc(void* p, std::size_t n) {
  return n > kMaxCell ? nullptr : std::realloc(p, n);
}
// Blanks belong to the cell, as RFC 4180 has it.
int NoBlanks(unsigned char) {
  return 0;
}

// A plain decimal: digits only, no sign. False for anything else; beyond 31 bits it reads as
// INT32_MAX, past every limit. Most cells of a file are these, so it reads them in one pass.
bool Decimal(std::string_view s, uint32_t& v) {
  if (s.empty()) return false;
  uint64_t n = 0;
  for (const char ch : s) {
    const auto d = static_cast<unsigned char>(ch - '0');
    if (d > 9) return false;
    n = std::min<uint64_t>(n * 10 + d, INT32_MAX);
  }
  v = static_cast<uint32_t>(n);
  return true;
}

// The count of digits that start the eight bytes at p, and in v their value when they are one
// to five, as a choice's are: all eight bytes at once, with no branch on each digit.
int LeadingDigits(const char* p, uint32_t& v) {
  uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  // A byte's high bit ends up set where it is below '0' or above '9'; the bytes before the first
  // such one are digits, so no borrow or carry reaches them.
  const uint64_t less = w - 0x3030303030303030u;
  const uint64_t other = (less | (w + 0x4646464646464646u)) & 0x8080808080808080u;
  const int n = other != 0 ? std::countr_zero(other) / 8 : 8;
  if (n < 1 || n > 5) return n;
  uint64_t d = less << (8 * (8 - n));  // the digits last, the first of them the highest
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
  v = static_cast<uint32_t>((d * 10000 + (d >> 32)) & 0xFFFFFFFFu);
  return n;
}

Fault NotWhole(std::string_view what) {
  return Prefixed(what, {"not a whole number", "όχι ακέραιος αριθμός"});
}
Fault OutOfRange(std::string_view what, uint32_t lo, uint32_t hi) {
  const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
  return Prefixed(what, {"out of range " + range, "εκτός ορίων " + range});
}

// The Windows-1253 text of a UTF-8 name of at most limit characters; false with the fault.
bool Name(std::string_view utf8, int limit, std::string& out, Fault& why) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = text::DecodeUtf8(utf8.substr(i), cp);
    if (n == 0) {
      why = {"not valid UTF-8", "όχι έγκυρο UTF-8"};
      return false;
    }
    i += n;
    // A line break or another control character would break the panes' lines.
    if (cp < 0x20 || cp == 0x7F) {
      why = {"a control character", "χαρακτήρας ελέγχου"};
      return false;
    }
    const int byte = text::ToCp1253(cp);
    if (byte < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      why = {std::string(hex) + " is not in the Windows-1253 code page",
             "ο " + std::string(hex) + " δεν υπάρχει στην κωδικοσελίδα Windows-1253"};
      return false;
    }
    if (static_cast<int>(out.size()) == limit) {
      why = {"longer than " + std::to_string(limit) + " characters",
             "μεγαλύτερο από " + std::to_string(limit) + " χαρακτήρες"};
      return false;
    }
    out += static_cast<char>(byte);
  }
  return true;
}

// One CSV file as libcsv splits it, cell by cell, fed in pieces; the first fault stops it. Rows
// are counted as lines: a valid file has no line break inside a cell.
class Sheet {
 public:
  explicit Sheet(const std::string& name) : name_(name) {
    if (csv_init(&p_, CSV_STRICT | CSV_REPALL_NL | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
    csv_set_space_func(&p_, NoBlanks);
    csv_set_realloc_func(&p_, BoundedRealloc);
    rowStart_ = p_.pstate;
  }
  virtual ~Sheet() { csv_free(&p_); }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  void Feed(std::string_view bytes);
  // After the last byte.
  void Finish();
  // The whole source, fed as it comes.
  core::Status Read(const Source& in);

  core::Status Error() const {
    return failed_ ? core::Status::Fail(error_.en, error_.el) : core::Status();
  }
  bool Failed() const { return failed_; }
  // Between rows, with nothing held back: the next byte starts a row.
  bool AtRowStart() const { return col_ == 0 && p_.pstate == rowStart_; }
  void CannotRead(int err) {
    const std::string reason = std::strerror(err);
    Fail(col_ + 1, {"cannot read: " + reason, "αδύνατη η ανάγνωση: " + reason});
  }

 protected:
  // The cell numbered col_ of the row on line line_.
  virtual void Cell(std::string_view text) = 0;
  // Takes plain cells from at on, each followed by a comma, as Cell would, where a sheet has a
  // quicker way; returns the start of the first cell it left.
  virtual const char* Quick(const char* at, const char*) { return at; }
  // After the last of the col_ cells of a row.
  virtual void EndRow() = 0;
  // After the last row; line_ is the line after it.
  virtual void EndFile() = 0;

  void Fail(int32_t col, const Fault& what) {
    if (failed_) return;
    failed_ = true;
    const std::string at =
        text::Quote(name_) + ":" + std::to_string(line_) + ":" + std::to_string(col) + ": ";
    error_ = {at + what.en, at + what.el};
  }

  int32_t line_ = 1;
  int32_t col_ = 0;

 private:
  static void OnCell(void* s, std::size_t len, void* self);
  static void OnRow(int c, void* self);
  // A whole row without its LF, holding no quote and no CR.
  void Split(std::string_view row);
  // Bytes through libcsv.
  void Parse(std::string_view bytes);

  const std::string& name_;
  csv_parser p_;
  int rowStart_;  // libcsv's state before a row
  Fault error_;
  bool failed_ = false;
  bool afterCr_ = false;

 protected:
  bool first_ = true;  // no byte fed yet: a byte-order mark may come
};

void Sheet::OnCell(void* s, std::size_t len, void* self) {
  auto& sheet = *static_cast<Sheet*>(self);
  if (sheet.Failed()) return;
  ++sheet.col_;
  sheet.Cell({static_cast<const char*>(s), s ? len : 0});
}

// Every line end reaches here; the LF of a CRLF comes as a row of its own with no cells.
void Sheet::OnRow(int c, void* self) {
  auto& sheet = *static_cast<Sheet*>(self);
  if (sheet.Failed()) return;
  const bool afterCr = std::exchange(sheet.afterCr_, c == '\r');
  if (sheet.col_ == 0) {
    if (c == '\n' && afterCr) return;
    sheet.Fail(1, {"an empty line", "κενή γραμμή"});
    return;
  }
  sheet.EndRow();
  ++sheet.line_;
  sheet.col_ = 0;
}

// Most rows of a population hold no quote and no CR: those are split at their commas here, which
// is several times faster than libcsv's state machine going byte by byte, and gives the same
// cells. Every other row goes to libcsv whole, and so does a row longer than libcsv's longest
// cell, so that its limit stays where it is; libcsv then ends at a row start again.
void Sheet::Feed(std::string_view bytes) {
  if (Failed() || bytes.empty()) return;
  if (std::exchange(first_, false) && bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  while (!bytes.empty() && !Failed()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t n = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view row = bytes.substr(0, end);
    if (AtRowStart() && end != std::string_view::npos && end > 0 && end < kMaxCell &&
        !std::memchr(row.data(), '"', row.size()) && !std::memchr(row.data(), '\r', row.size()))
      Split(row);
    else
      Parse(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
}

void Sheet::Split(std::string_view row) {
  // Cells are a few bytes: a plain scan beats a call to find each comma.
  const char* end = row.data() + row.size();
  for (const char* at = row.data();; ++at) {
    at = Quick(at, end);
    const char* cell = at;
    while (at != end && *at != ',') ++at;
    ++col_;
    Cell({cell, static_cast<std::size_t>(at - cell)});
    if (Failed()) return;
    if (at == end) break;
  }
  afterCr_ = false;
  EndRow();
  ++line_;
  col_ = 0;
}

void Sheet::Parse(std::string_view bytes) {
  if (csv_parse(&p_, bytes.data(), bytes.size(), OnCell, OnRow, this) != bytes.size()) {
    if (csv_error(&p_) == CSV_EPARSE)
      Fail(col_ + 1, {"a quote inside a cell that is not quoted, or after a closing quote",
                      "εισαγωγικό μέσα σε κελί χωρίς εισαγωγικά ή μετά το κλείσιμό τους"});
    else
      Fail(col_ + 1, {"a cell longer than " + std::to_string(kMaxCell) + " bytes",
                      "κελί μεγαλύτερο από " + std::to_string(kMaxCell) + " bytes"});
  }
}

void Sheet::Finish() {
  if (Failed()) return;
  if (csv_fini(&p_, OnCell, OnRow, this) != 0)
    Fail(col_ + 1, {"a quote that is not closed", "εισαγωγικό που δεν κλείνει"});
  if (!Failed()) EndFile();
}

core::Status Sheet::Read(const Source& in) {
  std::unique_ptr<char[]> buf(new char[kChunk]);
  while (!Failed()) {
    const std::ptrdiff_t n = in(buf.get(), kChunk);
    if (n < 0) {
      CannotRead(errno);
    } else if (n == 0) {
      Finish();
      break;
    } else {
      Feed({buf.get(), static_cast<std::size_t>(n)});
    }
  }
  return Error();
}

Fault Header(std::string_view columns) {
  return {"the header must be " + std::string(columns),
          "η επικεφαλίδα πρέπει να είναι " + std::string(columns)};
}
Fault Cells(std::string_view more, std::string_view moreEl, int32_t n) {
  return {std::string(more) + " than " + std::to_string(n) + " cells",
          std::string(moreEl) + " από " + std::to_string(n) + " κελιά"};
}

// A category's name as its seats_K column and the students' category cells spell it.
bool CategoryName(std::string_view s) {
  return !s.empty() && s.size() <= 16 &&
         s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

class SchoolSheet final : public Sheet {
 public:
  SchoolSheet(const std::string& name, core::Tables& t) : Sheet(name), t_(t) {}
  int32_t Schools() const { return k_; }
  // The reserved seats read, as the tables hold them: none when no school has any.
  void TakePools() {
    if (pools_.size() <= 1) return;
    t_.Pools.Resize(pools_.size());
    std::copy(pools_.begin(), pools_.end(), t_.Pools.begin());
    t_.PoolBegin.Resize(static_cast<std::size_t>(k_) + 2);
    std::copy(begin_.begin(), begin_.end(), t_.PoolBegin.begin() + 1);
    t_.PoolBegin[static_cast<std::size_t>(k_) + 1] = static_cast<int32_t>(pools_.size());
  }

 private:
  static constexpr std::string_view kHeader[] = {"school", "name", "seats"};
  static constexpr std::string_view kColumns = "school,name,seats";
  static constexpr uint8_t kMinScore = 0;  // the column's kind; categories count from 1

  void Cell(std::string_view s) override {
    if (line_ == 1) return HeaderCell(s);
    uint32_t v = 0;
    switch (col_) {
      case 1:
        if (!Decimal(s, v)) return Fail(1, NotWhole("school"));
        if (v != static_cast<uint32_t>(k_) + 1)
          return Fail(1, {"expected the row of school " + std::to_string(k_ + 1),
                          "αναμενόταν η γραμμή της σχολής " + std::to_string(k_ + 1)});
        if (v > core::MaxSch)
          return Fail(1, {"more than " + std::to_string(core::MaxSch) + " schools",
                          "περισσότερες από " + std::to_string(core::MaxSch) + " σχολές"});
        ++k_;
        if (static_cast<std::size_t>(k_) >= t_.Sch.size()) t_.Sch.Resize(2 * t_.Sch.size() + 64);
        if (!t_.Categories.empty()) begin_.push_back(static_cast<int32_t>(pools_.size()));
        return;
      case 2: {
        Fault why;
        if (!Name(s, 40, buf_, why)) return Fail(2, Prefixed("name", why));
        t_.Sch[k_].Name.assign(buf_);
        return;
      }
      case 3:
        if (!Decimal(s, v)) return Fail(3, NotWhole("seats"));
        if (v > UINT16_MAX) return Fail(3, OutOfRange("seats", 0, UINT16_MAX));
        t_.Sch[k_].Seats = static_cast<uint16_t>(v);
        return;
    }
    if (col_ > 3 + static_cast<int32_t>(kinds_.size()))
      return Fail(col_, Cells("more", "περισσότερα", 3 + static_cast<int32_t>(kinds_.size())));
    const uint8_t kind = kinds_[static_cast<std::size_t>(col_ - 4)];
    const auto column = [&] {
      return kind == kMinScore ? std::string("min_score") : "seats_" + t_.Categories[kind - 1u];
    };
    if (s.empty()) return;
    if (!Decimal(s, v)) return Fail(col_, NotWhole(column()));
    if (v > UINT16_MAX) return Fail(col_, OutOfRange(column(), 0, UINT16_MAX));
    const auto n = static_cast<uint16_t>(v);
    if (kind == kMinScore)
      t_.Sch[k_].MinScore = n;
    else if (n > 0)
      pools_.push_back({static_cast<uint16_t>(k_), kind, n, 0, 0, 0, 0});
  }

  // After seats, min_score and seats_K columns in any order, each at most once.
  void HeaderCell(std::string_view s) {
    if (col_ <= 3) {
      if (s != kHeader[col_ - 1]) Fail(col_, Header(kColumns));
      return;
    }
    const std::string name = text::Quote(s);
    const bool seats = s.starts_with("seats_");
    if (!seats && s != "min_score")
      return Fail(col_,
                  {"unknown column " + name + ": after seats come min_score and seats_K",
                   "άγνωστη στήλη " + name + ": μετά τη seats έρχονται οι min_score και seats_K"});
    const std::string_view category = seats ? s.substr(6) : std::string_view();
    if (seats && !CategoryName(category))
      return Fail(col_, {name + ": a category is 1 to 16 of a-z, 0-9 and _",
                         name + ": μια κατηγορία είναι 1 έως 16 από a-z, 0-9 και _"});
    const auto known = std::find(t_.Categories.begin(), t_.Categories.end(), category);
    const auto kind = seats ? static_cast<uint8_t>(known - t_.Categories.begin() + 1) : kMinScore;
    if (std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end())
      return Fail(col_, {"a second column " + name, "δεύτερη στήλη " + name});
    if (seats && known == t_.Categories.end()) {
      if (t_.Categories.size() == core::MaxCategories)
        return Fail(col_,
                    {"more than " + std::to_string(core::MaxCategories) + " categories",
                     "περισσότερες από " + std::to_string(core::MaxCategories) + " κατηγορίες"});
      t_.Categories.emplace_back(category);
    }
    kinds_.push_back(kind);
  }
  void EndRow() override {
    const int32_t cells = 3 + static_cast<int32_t>(kinds_.size());
    if (col_ < cells)
      Fail(col_ + 1, line_ == 1 ? Header(kColumns) : Cells("fewer", "λιγότερα", cells));
  }
  void EndFile() override {
    if (line_ == 1) return Fail(1, Header(kColumns));
    if (k_ == 0) Fail(1, {"no schools", "καμία σχολή"});
  }

  core::Tables& t_;
  int32_t k_ = 0;
  std::string buf_;
  std::vector<uint8_t> kinds_;  // of the columns after seats
  std::vector<core::TPoolRec> pools_ = std::vector<core::TPoolRec>(1);
  std::vector<int32_t> begin_;  // each school's first pool
};

// Memory for a piece's slots, left unwritten until the piece writes them.
struct SlotMemory {
  std::unique_ptr<uint16_t[]> data;
  std::size_t size = 0;
};

// Where the lists of a sheet go: the tables' Choices, or a piece's own slots until the piece is
// taken on in order. A student's First is the slot before his first choice, the end of the list
// before his; in a piece's slots it counts from one before the piece's start.
class Slots {
 public:
  explicit Slots(core::Rows<uint16_t>* into) : into_(into), used_(into ? 1 : 0) {
    if (into_) Point(into_->data(), into_->size());
  }

  std::size_t Used() const { return used_; }
  void Push(uint16_t c) {
    if (used_ == room_) Grow(2 * used_ + 4096);
    data_[used_++] = c;
  }
  std::span<const uint16_t> Own() const { return {data_, used_}; }
  // A piece's slots go into memory that an earlier piece had, already backed, and come back
  // out for the next block's pieces; most is as many as the piece can need, so that it never
  // grows.
  void Reuse(SlotMemory&& memory, std::size_t most) {
    own_ = std::move(memory);
    if (own_.size < most) own_ = {std::unique_ptr<uint16_t[]>(new uint16_t[most]), most};
    Point(own_.data.get(), own_.size);
  }
  SlotMemory Release() {
    Point(nullptr, 0);
    return std::move(own_);
  }
  // Room for more slots after these, which the caller fills; only for the tables' Choices.
  uint16_t* Extend(std::size_t more) {
    if (used_ + more > room_) Grow(std::max(2 * used_, used_ + more) + 4096);
    used_ += more;
    return data_;
  }

 private:
  void Point(uint16_t* data, std::size_t room) {
    data_ = data;
    room_ = room;
  }
  void Grow(std::size_t room) {
    if (into_) {
      into_->Resize(room);
      Point(into_->data(), into_->size());
    } else {
      SlotMemory more{std::unique_ptr<uint16_t[]>(new uint16_t[room]), room};
      std::copy(data_, data_ + used_, more.data.get());
      own_ = std::move(more);
      Point(own_.data.get(), own_.size);
    }
  }

  core::Rows<uint16_t>* into_;
  SlotMemory own_;
  uint16_t* data_ = nullptr;
  std::size_t room_ = 0;
  std::size_t used_;
};

class StudentSheet final : public Sheet {
 public:
  // A sheet that reads in order writes the lists into the tables; a piece into slots of its own.
  StudentSheet(const std::string& name, core::Tables& t, int32_t schools, bool inOrder)
      : Sheet(name), t_(t), k_(schools), slots_(inOrder ? &t.Choices : nullptr) {}
  int32_t Students() const { return n_; }
  int32_t Longest() const { return longest_; }
  bool InBody() const { return line_ > 1; }
  std::size_t SlotsUsed() const { return slots_.Used(); }
  Slots& Lists() { return slots_; }

  // A piece of the body that starts rows rows after where whole stands, and holds lines of them.
  void StartAfter(const StudentSheet& whole, int32_t rows, int32_t lines) {
    first_ = false;
    m_ = whole.m_;
    category_ = whole.category_;
    line_ = whole.line_ + rows;
    n_ = whole.n_ + rows;
    limit_ = std::min(core::MaxStud, n_ + lines);
    end_ = line_ + lines;
  }
  // Read alone, the piece ended where the whole file read in order would have.
  bool Whole() const { return !Failed() && AtRowStart() && line_ == end_; }
  // Takes on the sound pieces that follow, in order: their lists after the ones read so far and
  // their students' First moved to match, each piece by each(count, body) on several threads.
  template <typename Each>
  void Absorb(const std::vector<std::unique_ptr<StudentSheet>>& pieces, std::size_t count,
              Each each) {
    if (count == 0) return;
    std::vector<std::size_t> base(count);
    std::size_t end = slots_.Used();
    for (std::size_t k = 0; k < count; ++k) {
      base[k] = end;
      end += pieces[k]->slots_.Own().size();
    }
    uint16_t* into = slots_.Extend(end - slots_.Used());
    each(count, [&](std::size_t k) {
      const StudentSheet& piece = *pieces[k];
      std::copy(piece.slots_.Own().begin(), piece.slots_.Own().end(), into + base[k]);
      for (int32_t i = k == 0 ? n_ + 1 : pieces[k - 1]->n_ + 1; i <= piece.n_; ++i)
        t_.Stud[i].First += static_cast<uint32_t>(base[k]);
    });
    const StudentSheet& last = *pieces[count - 1];
    line_ = last.line_;
    n_ = last.n_;
    for (std::size_t k = 0; k < count; ++k) longest_ = std::max(longest_, pieces[k]->longest_);
  }

 private:
  static constexpr std::string_view kHeader[] = {"student", "name", "score"};
  static constexpr std::string_view kColumns = "student,name,score,[category,]choice1,...,choiceM";
  static constexpr int32_t kMaxChoices = core::MaxCh - 1;  // a slot stays for the end marker

  void Cell(std::string_view s) override {
    if (line_ == 1) return HeaderCell(s);
    uint32_t v = 0;
    switch (col_) {
      case 1:
        if (!Decimal(s, v)) return Fail(1, NotWhole("student"));
        if (v != static_cast<uint32_t>(n_) + 1)
          return Fail(1, {"expected the row of student " + std::to_string(n_ + 1),
                          "αναμενόταν η γραμμή του μαθητή " + std::to_string(n_ + 1)});
        if (v > core::MaxStud)
          return Fail(1, {"more than " + std::to_string(core::MaxStud) + " students",
                          "περισσότεροι από " + std::to_string(core::MaxStud) + " μαθητές"});
        // A piece read out of order stops at its own lines; the row is read again in order.
        if (n_ == limit_) return Fail(1, {"more rows than lines", "περισσότερες γραμμές"});
        ++n_;
        if (static_cast<std::size_t>(n_) >= t_.Stud.size())
          t_.Stud.Resize(std::min<std::size_t>(2 * t_.Stud.size() + 1024, core::MaxStud + 1u));
        t_.Stud[n_].First = static_cast<uint32_t>(slots_.Used() - 1);
        length_ = 0;
        return;
      case 2: {
        Fault why;
        if (!Name(s, 30, buf_, why)) return Fail(2, Prefixed("name", why));
        t_.Stud[n_].Name.assign(buf_);
        return;
      }
      case 3:
        if (!Decimal(s, v)) return Fail(3, NotWhole("score"));
        if (v < 1 || v > UINT16_MAX) return Fail(3, OutOfRange("score", 1, UINT16_MAX));
        t_.Stud[n_].Score = static_cast<uint16_t>(v);
        return;
      default:
        if (col_ > 3 + category_ + m_)
          return Fail(col_, Cells("more", "περισσότερα", 3 + category_ + m_));
        if (col_ == 4 && category_) return Category(s);
        Choice(s);
    }
  }

  // A row's choices are most of a file's cells: those that are plain, in range and in order are
  // taken here, without a call for each; any other is left to Cell, which words its fault.
  const char* Quick(const char* at, const char* end) override {
    if (line_ == 1) return at;
    for (int32_t j = col_ - 2 - category_; j >= 1 && j <= m_ && length_ == j - 1; ++j) {
      uint32_t c = 0;
      const char* p = at;
      if (end - at >= 8) {
        const int n = LeadingDigits(at, c);
        if (n < 1 || n > 5) break;
        p += n;
      } else {
        for (; p != end && static_cast<unsigned char>(*p - '0') <= 9 && c <= UINT16_MAX; ++p)
          c = c * 10 + static_cast<uint32_t>(*p - '0');
      }
      if (p == at || p == end || *p != ',' || c < 1 || c > static_cast<uint32_t>(k_)) break;
      ++col_;
      slots_.Push(static_cast<uint16_t>(c));
      length_ = j;
      longest_ = std::max(longest_, j);
      at = p + 1;
    }
    return at;
  }

  // A category of the schools' seats_K columns, or none.
  void Category(std::string_view s) {
    if (s.empty()) return;
    const auto& names = t_.Categories;
    const auto at = std::find(names.begin(), names.end(), s);
    if (at == names.end())
      return Fail(4, {"category: " + text::Quote(s) + " has no seats_" + text::Quote(s) +
                          " column in the schools",
                      "category: η " + text::Quote(s) + " δεν έχει στήλη seats_" + text::Quote(s) +
                          " στις σχολές"});
    t_.Stud[n_].Category = static_cast<uint8_t>(at - names.begin() + 1);
  }

  void Choice(std::string_view s) {
    const int32_t j = col_ - 3 - category_;
    if (s.empty()) return;
    if (length_ != j - 1)
      return Fail(col_, {"a choice after an empty cell", "επιλογή μετά από κενό κελί"});
    uint32_t c = 0;
    if (!Decimal(s, c)) return Fail(col_, NotWhole("choice" + std::to_string(j)));
    if (c < 1 || c > static_cast<uint32_t>(k_))
      return Fail(col_, OutOfRange("choice" + std::to_string(j), 1, static_cast<uint32_t>(k_)));
    slots_.Push(static_cast<uint16_t>(c));
    length_ = j;
    if (j > longest_) longest_ = j;
  }

  void HeaderCell(std::string_view s) {
    if (col_ <= 3) {
      if (s != kHeader[col_ - 1]) Fail(col_, Header(kColumns));
      return;
    }
    if (col_ == 4 && s == "category") {
      category_ = 1;
      return;
    }
    const int32_t j = col_ - 3 - category_;
    if (j > kMaxChoices)
      return Fail(col_, {"more than " + std::to_string(kMaxChoices) + " choices",
                         "περισσότερες από " + std::to_string(kMaxChoices) + " επιλογές"});
    if (s != "choice" + std::to_string(j)) return Fail(col_, Header(kColumns));
    m_ = j;
  }

  void EndRow() override {
    const int32_t cells = 3 + category_ + m_;
    if (col_ < cells || col_ < 3)
      return Fail(col_ + 1, line_ == 1 ? Header(kColumns) : Cells("fewer", "λιγότερα", cells));
    if (line_ > 1) slots_.Push(0);  // the end of his list
  }
  void EndFile() override {
    if (line_ == 1) return Fail(1, Header(kColumns));
    if (n_ == 0) Fail(1, {"no students", "κανένας μαθητής"});
  }

  core::Tables& t_;
  const int32_t k_;
  Slots slots_;
  int32_t category_ = 0;  // 1 when a category column comes before the choices
  int32_t m_ = 0;         // choice columns
  int32_t n_ = 0;
  int32_t length_ = 0;  // of the current row's list
  int32_t longest_ = 0;
  int32_t limit_ = core::MaxStud;  // the last student this sheet may write
  int32_t end_ = 0;                // for a piece, the line after its last
  std::string buf_;
};

// Enough for every thread to take several pieces; more would add to a load's peak memory what a
// small population's tables take.
constexpr std::size_t kBlock = std::size_t{8} << 20;
constexpr std::size_t kPiece = std::size_t{128} << 10;  // the least a thread takes

// The body of a block in pieces on several threads, each starting at a line; a piece that does
// not read alone as it would in order (a line break inside a quoted cell, a row ended by a lone
// CR, a fault) is read again in order from its start, with all that follows, so that the outcome
// and any message are those of reading in order.
void ReadBody(StudentSheet& whole, std::string_view body, const std::string& name, core::Tables& t,
              int32_t schools, const core::Executor& exec, std::vector<SlotMemory>& memory) {
  const int32_t threads = exec.Workers(static_cast<int64_t>(body.size()), kPiece);
  if (threads <= 1) return whole.Feed(body);
  // Several pieces a thread, taken by whichever thread is free, so that a slow one holds up
  // little.
  const std::size_t count =
      std::max<std::size_t>(static_cast<std::size_t>(threads) * 4, body.size() / kPiece);
  std::vector<std::string_view> pieces;
  for (std::size_t k = 0; k < count && !body.empty(); ++k) {
    std::size_t cut = k + 1 == count ? body.size() : body.size() / (count - k);
    cut = cut >= body.size() ? body.size() : body.find('\n', cut);
    cut = cut == std::string_view::npos ? body.size() : cut + 1;
    pieces.push_back(body.substr(0, cut));
    body.remove_prefix(cut);
  }
  const auto some = [&](std::size_t n, auto&& piece) {
    std::atomic<std::size_t> next{0};
    exec.RunEach(threads, [&](int32_t) {
      for (std::size_t k; (k = next.fetch_add(1)) < n;) piece(k);
    });
  };
  const auto each = [&](auto&& piece) { some(pieces.size(), piece); };
  std::vector<int32_t> lines(pieces.size());
  each([&](std::size_t k) {
    lines[k] = static_cast<int32_t>(std::count(pieces[k].begin(), pieces[k].end(), '\n'));
  });
  std::vector<int32_t> before(pieces.size());
  for (std::size_t k = 1; k < pieces.size(); ++k) before[k] = before[k - 1] + lines[k - 1];
  // The pieces write their students' records in place: room for all of them first.
  const int64_t rows = int64_t{whole.Students()} + before.back() + lines.back() + 1;
  if (static_cast<std::size_t>(rows) > t.Stud.size())
    t.Stud.Resize(static_cast<std::size_t>(std::min<int64_t>(rows, core::MaxStud + 1)));
  std::vector<std::unique_ptr<StudentSheet>> sheets(pieces.size());
  memory.resize(std::max(memory.size(), pieces.size()));
  each([&](std::size_t k) {
    sheets[k] = std::make_unique<StudentSheet>(name, t, schools, false);
    // A slot takes two bytes of text at the least ("7,"), so this is all a piece can need.
    sheets[k]->Lists().Reuse(std::move(memory[k]), pieces[k].size() / 2 + 1);
    sheets[k]->StartAfter(whole, before[k], lines[k]);
    sheets[k]->Feed(pieces[k]);
  });
  std::size_t sound = 0;
  while (sound < pieces.size() && sheets[sound]->Whole()) ++sound;
  whole.Absorb(sheets, sound, some);
  for (std::size_t k = sound; k < pieces.size(); ++k) whole.Feed(pieces[k]);
  for (std::size_t k = 0; k < pieces.size(); ++k) memory[k] = sheets[k]->Lists().Release();
}

// students.csv in blocks of bounded size, each one's body on several threads.
core::Status ReadStudents(const Source& in, StudentSheet& whole, const std::string& name,
                          core::Tables& t, int32_t schools, const core::Executor& exec) {
  // Left unset: the reads fill it.
  const std::unique_ptr<char[]> data(new char[kBlock]);
  std::vector<SlotMemory> memory;
  const std::span<char> block(data.get(), kBlock);
  std::size_t size = 0;
  for (bool end = false; !end && !whole.Failed();) {
    while (size < block.size()) {
      const std::ptrdiff_t got = in(block.data() + size, block.size() - size);
      if (got < 0) {
        const int err = errno;
        whole.Feed({block.data(), size});
        whole.CannotRead(err);
        return whole.Error();
      }
      if (got == 0) {
        end = true;
        break;
      }
      size += static_cast<std::size_t>(got);
    }
    std::string_view bytes(block.data(), size);
    if (!whole.InBody()) {
      const std::size_t line = bytes.find('\n');
      const std::size_t cut = line == std::string_view::npos ? bytes.size() : line + 1;
      whole.Feed(bytes.substr(0, cut));
      bytes.remove_prefix(cut);
    }
    const std::size_t last = bytes.rfind('\n');
    const std::size_t cut = end || last == std::string_view::npos ? bytes.size() : last + 1;
    if (whole.AtRowStart())
      ReadBody(whole, bytes.substr(0, cut), name, t, schools, exec, memory);
    else
      whole.Feed(bytes.substr(0, cut));
    const std::string_view rest = bytes.substr(cut);
    std::memmove(block.data(), rest.data(), rest.size());
    size = rest.size();
    // A line longer than a block goes on in order.
    if (size == block.size()) {
      whole.Feed({block.data(), size});
      size = 0;
    }
  }
  whole.Finish();
  return whole.Error();
}

class File {
 public:
  explicit File(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)), err_(fd_ < 0 ? errno : 0) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Why it did not open; 0 when it did.
  int Error() const { return err_; }
  Source Bytes() const {
    return [fd = fd_](char* buf, std::size_t n) -> std::ptrdiff_t {
      for (;;) {
        const ssize_t got = read(fd, buf, n);
        if (got >= 0 || errno != EINTR) return got;
      }
    };
  }

 private:
  int fd_;
  int err_;
};

}  // namespace

Source FromBytes(std::string_view bytes) {
  return [bytes](char* buf, std::size_t n) mutable -> std::ptrdiff_t {
    n = std::min(n, bytes.size());
    std::memcpy(buf, bytes.data(), n);
    bytes.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  };
}

core::Status ReadPopulation(const Source& schools, const std::string& schoolsName,
                            const Source& students, const std::string& studentsName,
                            core::Tables& t, const core::Executor& exec) {
  t = core::Tables();
  t.Sch.Resize(64);
  t.Stud.Resize(1024);
  t.Choices.Resize(4096);
  SchoolSheet sch(schoolsName, t);
  if (core::Status s = sch.Read(schools); !s.ok()) return s;
  sch.TakePools();
  StudentSheet stud(studentsName, t, sch.Schools(), true);
  if (core::Status s = ReadStudents(students, stud, studentsName, t, sch.Schools(), exec); !s.ok())
    return s;
  const std::size_t slots = stud.SlotsUsed();
  t.TotSch = sch.Schools();
  t.TotStud = stud.Students();
  t.TotCh = stud.Longest() + 1;
  t.Size(t.TotStud, slots, t.TotSch);
  return {};
}

core::Status LoadPopulation(const std::string& dir, core::Engine& engine) {
  const ReadTurn turn(dir);
  if (!turn.Outcome().ok()) return turn.Outcome();
  const std::string names[] = {PathIn(dir, kSchoolsFile), PathIn(dir, kStudentsFile)};
  const File schools(names[0]), students(names[1]);
  for (int k = 0; k < 2; ++k) {
    const File& f = k == 0 ? schools : students;
    if (f.Error() != 0) {
      const std::string at = text::Quote(names[k]) + ":1:1: ";
      const std::string reason = std::strerror(f.Error());
      return core::Status::Fail(at + "cannot open: " + reason,
                                at + "αδύνατο το άνοιγμα: " + reason);
    }
  }
  // Read into tables of their own, so that on a fault the engine keeps what it had; with the
  // engine's threads, on its parked crew.
  core::Tables fresh;
  if (core::Status s = ReadPopulation(schools.Bytes(), names[0], students.Bytes(), names[1], fresh,
                                      engine.Exec());
      !s.ok())
    return s;
  return engine.Adopt(std::move(fresh));
}

}  // namespace io
