#include <csv.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/parallel.h"
#include "io/atomic.h"
#include "io/population.h"
#include "text/cp1253.h"
#include "text/quote.h"
#include "text/utf8.h"
#include "text/whole.h"

namespace io {
namespace {

// No cell of a valid file comes near this; a longer one is refused rather than buffered.
constexpr std::size_t kMaxCell = 64 * 1024;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

void* BoundedRealloc(void* p, std::size_t n) {
  return n > kMaxCell ? nullptr : std::realloc(p, n);
}
// Blanks belong to the cell, as RFC 4180 has it.
int NoBlanks(unsigned char) {
  return 0;
}

// A plain decimal: digits only, no sign. False for anything else; beyond 31 bits it reads as
// INT32_MAX, past every limit.
bool Decimal(std::string_view s, uint32_t& v) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int32_t n = 0;
  text::ReadWhole(s, n);  // a number, or past the range and clamped: digits are nothing else
  v = static_cast<uint32_t>(n);
  return true;
}

// The Windows-1253 text of a UTF-8 name of at most limit characters; empty, or the fault.
std::string Name(std::string_view utf8, int limit, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = text::DecodeUtf8(utf8.substr(i), cp);
    if (n == 0) return "not valid UTF-8";
    i += n;
    // A line break or another control character would break the panes' lines.
    if (cp < 0x20 || cp == 0x7F) return "a control character";
    const int byte = text::ToCp1253(cp);
    if (byte < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      return std::string(hex) + " is not in the Windows-1253 code page";
    }
    if (static_cast<int>(out.size()) == limit)
      return "longer than " + std::to_string(limit) + " characters";
    out += static_cast<char>(byte);
  }
  return {};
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
  // The whole source, fed as it comes; empty, or the first fault.
  std::string Read(const Source& in);

  const std::string& Error() const { return error_; }
  bool Failed() const { return !error_.empty(); }
  // Between rows, with nothing held back: the next byte starts a row.
  bool AtRowStart() const { return col_ == 0 && p_.pstate == rowStart_; }
  void CannotRead(int err) { Fail(col_ + 1, std::string("cannot read: ") + std::strerror(err)); }

 protected:
  // The cell numbered col_ of the row on line line_.
  virtual void Cell(std::string_view text) = 0;
  // After the last of the col_ cells of a row.
  virtual void EndRow() = 0;
  // After the last row; line_ is the line after it.
  virtual void EndFile() = 0;

  void Fail(int32_t col, const std::string& what) {
    if (error_.empty())
      error_ = text::Quote(name_) + ":" + std::to_string(line_) + ":" + std::to_string(col) + ": " +
               what;
  }

  int32_t line_ = 1;
  int32_t col_ = 0;

 private:
  static void OnCell(void* s, std::size_t len, void* self);
  static void OnRow(int c, void* self);

  const std::string& name_;
  csv_parser p_;
  int rowStart_;  // libcsv's state before a row
  std::string error_;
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
    sheet.Fail(1, "an empty line");
    return;
  }
  sheet.EndRow();
  ++sheet.line_;
  sheet.col_ = 0;
}

void Sheet::Feed(std::string_view bytes) {
  if (Failed() || bytes.empty()) return;
  if (std::exchange(first_, false) && bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  if (csv_parse(&p_, bytes.data(), bytes.size(), OnCell, OnRow, this) != bytes.size())
    Fail(col_ + 1, csv_error(&p_) == CSV_EPARSE
                       ? "a quote inside a cell that is not quoted, or after a closing quote"
                       : "a cell longer than " + std::to_string(kMaxCell) + " bytes");
}

void Sheet::Finish() {
  if (Failed()) return;
  if (csv_fini(&p_, OnCell, OnRow, this) != 0) Fail(col_ + 1, "a quote that is not closed");
  if (!Failed()) EndFile();
}

std::string Sheet::Read(const Source& in) {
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
  return error_;
}

std::string OutOfRange(std::string_view what, uint32_t lo, uint32_t hi) {
  return std::string(what) + ": out of range " + std::to_string(lo) + ".." + std::to_string(hi);
}

class SchoolSheet final : public Sheet {
 public:
  SchoolSheet(const std::string& name, core::Tables& t) : Sheet(name), t_(t) {}
  int32_t Schools() const { return k_; }

 private:
  static constexpr std::string_view kHeader[] = {"school", "name", "seats"};
  static constexpr std::string_view kHeaderText = "the header must be school,name,seats";

  void Cell(std::string_view s) override {
    if (line_ == 1) {
      if (col_ > 3 || s != kHeader[col_ - 1]) Fail(col_, std::string(kHeaderText));
      return;
    }
    uint32_t v = 0;
    switch (col_) {
      case 1:
        if (!Decimal(s, v)) return Fail(1, "school: not a whole number");
        if (v != static_cast<uint32_t>(k_) + 1)
          return Fail(1, "expected the row of school " + std::to_string(k_ + 1));
        if (v > core::MaxSch)
          return Fail(1, "more than " + std::to_string(core::MaxSch) + " schools");
        ++k_;
        return;
      case 2:
        if (std::string why = Name(s, 40, buf_); !why.empty()) return Fail(2, "name: " + why);
        t_.Sch[k_].Name.assign(buf_);
        return;
      case 3:
        if (!Decimal(s, v)) return Fail(3, "seats: not a whole number");
        if (v > UINT16_MAX) return Fail(3, OutOfRange("seats", 0, UINT16_MAX));
        t_.Sch[k_].Seats = static_cast<uint16_t>(v);
        return;
      default:
        return Fail(col_, "more than 3 cells");
    }
  }
  void EndRow() override {
    if (col_ < 3)
      Fail(col_ + 1, line_ == 1 ? std::string(kHeaderText) : std::string("fewer than 3 cells"));
  }
  void EndFile() override {
    if (line_ == 1) return Fail(1, std::string(kHeaderText));
    if (k_ == 0) Fail(1, "no schools");
  }

  core::Tables& t_;
  int32_t k_ = 0;
  std::string buf_;
};

class StudentSheet final : public Sheet {
 public:
  StudentSheet(const std::string& name, core::Tables& t, int32_t schools)
      : Sheet(name), t_(t), k_(schools) {}
  int32_t Students() const { return n_; }
  int32_t Longest() const { return longest_; }
  bool InBody() const { return line_ > 1; }

  // A piece of the body that starts rows rows after where whole stands, and holds lines of them.
  void StartAfter(const StudentSheet& whole, int32_t rows, int32_t lines) {
    first_ = false;
    m_ = whole.m_;
    line_ = whole.line_ + rows;
    n_ = whole.n_ + rows;
    limit_ = std::min(core::MaxStud, n_ + lines);
    end_ = line_ + lines;
  }
  // Read alone, the piece ended where the whole file read in order would have.
  bool Whole() const { return !Failed() && AtRowStart() && line_ == end_; }
  // Takes on a sound piece that follows; false, changing nothing, when the schools' counts would
  // pass their limit in it.
  bool Absorb(const StudentSheet& piece) {
    for (int32_t c = 1; c <= k_; ++c)
      if (naming_[c] + piece.naming_[c] > UINT16_MAX) return false;
    for (int32_t c = 1; c <= k_; ++c) naming_[c] += piece.naming_[c];
    line_ = piece.line_;
    n_ = piece.n_;
    longest_ = std::max(longest_, piece.longest_);
    return true;
  }

 private:
  static constexpr std::string_view kHeader[] = {"student", "name", "score"};
  static constexpr std::string_view kHeaderText =
      "the header must be student,name,score,choice1,...,choiceM";
  static constexpr int32_t kMaxChoices = core::MaxCh - 1;  // a slot stays for the end marker

  void Cell(std::string_view s) override {
    if (line_ == 1) return Header(s);
    uint32_t v = 0;
    switch (col_) {
      case 1:
        if (!Decimal(s, v)) return Fail(1, "student: not a whole number");
        if (v != static_cast<uint32_t>(n_) + 1)
          return Fail(1, "expected the row of student " + std::to_string(n_ + 1));
        if (v > core::MaxStud)
          return Fail(1, "more than " + std::to_string(core::MaxStud) + " students");
        if (n_ == limit_) return Fail(1, "more rows than lines");  // a piece, read again in order
        ++n_;
        length_ = 0;
        return;
      case 2:
        if (std::string why = Name(s, 30, buf_); !why.empty()) return Fail(2, "name: " + why);
        t_.Stud[n_].Name.assign(buf_);
        return;
      case 3:
        if (!Decimal(s, v)) return Fail(3, "score: not a whole number");
        if (v < 1 || v > UINT16_MAX) return Fail(3, OutOfRange("score", 1, UINT16_MAX));
        t_.Stud[n_].Score = static_cast<uint16_t>(v);
        return;
      default:
        if (col_ > 3 + m_) return Fail(col_, "more than " + std::to_string(3 + m_) + " cells");
        Choice(s);
    }
  }

  void Choice(std::string_view s) {
    const int32_t j = col_ - 3;
    if (s.empty()) return;
    if (length_ != j - 1) return Fail(col_, "a choice after an empty cell");
    uint32_t c = 0;
    if (!Decimal(s, c)) return Fail(col_, "choice" + std::to_string(j) + ": not a whole number");
    if (c < 1 || c > static_cast<uint32_t>(k_))
      return Fail(col_, OutOfRange("choice" + std::to_string(j), 1, static_cast<uint32_t>(k_)));
    // A school's count is 16 bits: it can never pass the number of students who name it.
    if (lastRow_[c] != n_) {
      lastRow_[c] = n_;
      if (++naming_[c] > UINT16_MAX)
        return Fail(col_, "school " + std::to_string(c) + " is named by more than " +
                              std::to_string(UINT16_MAX) + " students");
    }
    t_.Stud[n_].Choice[j] = static_cast<uint16_t>(c);
    length_ = j;
    if (j > longest_) longest_ = j;
  }

  void Header(std::string_view s) {
    if (col_ <= 3) {
      if (s != kHeader[col_ - 1]) Fail(col_, std::string(kHeaderText));
      return;
    }
    if (col_ - 3 > kMaxChoices)
      return Fail(col_, "more than " + std::to_string(kMaxChoices) + " choices");
    if (s != "choice" + std::to_string(col_ - 3)) return Fail(col_, std::string(kHeaderText));
    m_ = col_ - 3;
  }

  void EndRow() override {
    if (col_ < 3 + m_ || col_ < 3)
      return Fail(col_ + 1, line_ == 1 ? std::string(kHeaderText)
                                       : "fewer than " + std::to_string(3 + m_) + " cells");
    // A piece read out of order may have left a longer list in this record.
    if (line_ > 1)
      std::fill(t_.Stud[n_].Choice + length_ + 1, t_.Stud[n_].Choice + core::MaxCh + 1, 0);
  }
  void EndFile() override {
    if (line_ == 1) return Fail(1, std::string(kHeaderText));
    if (n_ == 0) Fail(1, "no students");
  }

  core::Tables& t_;
  const int32_t k_;
  int32_t m_ = 0;  // choice columns
  int32_t n_ = 0;
  int32_t length_ = 0;  // of the current row's list
  int32_t longest_ = 0;
  int32_t limit_ = core::MaxStud;  // the last student this sheet may write
  int32_t end_ = 0;                // for a piece, the line after its last
  std::string buf_;
  std::array<int32_t, core::MaxSch + 1> lastRow_{};  // the latest student naming each school
  std::array<int32_t, core::MaxSch + 1> naming_{};   // students naming each school
};

constexpr std::size_t kBlock = std::size_t{16} << 20;
constexpr std::size_t kPiece = std::size_t{128} << 10;  // the least a thread takes

// The body of a block in pieces on several threads, each starting at a line; a piece that does
// not read alone as it would in order (a line break inside a quoted cell, a row ended by a lone
// CR, a fault, a school's count passing its limit) is read again in order from its start, with
// all that follows, so that the outcome and any message are those of reading in order.
void ReadBody(StudentSheet& whole, std::string_view body, const std::string& name, core::Tables& t,
              int32_t schools) {
  const int32_t threads = core::Workers(t, static_cast<int64_t>(body.size()), kPiece);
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
  const auto each = [&](auto&& piece) {
    std::atomic<std::size_t> next{0};
    core::RunEach(t, threads, [&](int32_t) {
      for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();) piece(k);
    });
  };
  std::vector<int32_t> lines(pieces.size());
  each([&](std::size_t k) {
    lines[k] = static_cast<int32_t>(std::count(pieces[k].begin(), pieces[k].end(), '\n'));
  });
  std::vector<int32_t> before(pieces.size());
  for (std::size_t k = 1; k < pieces.size(); ++k) before[k] = before[k - 1] + lines[k - 1];
  std::vector<std::unique_ptr<StudentSheet>> sheets(pieces.size());
  each([&](std::size_t k) {
    sheets[k] = std::make_unique<StudentSheet>(name, t, schools);
    sheets[k]->StartAfter(whole, before[k], lines[k]);
    sheets[k]->Feed(pieces[k]);
  });
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (sheets[k]->Whole() && whole.Absorb(*sheets[k])) continue;
    for (std::size_t i = k; i < pieces.size(); ++i) whole.Feed(pieces[i]);
    return;
  }
}

// students.csv in blocks of bounded size, each one's body on several threads.
std::string ReadStudents(const Source& in, StudentSheet& whole, const std::string& name,
                         core::Tables& t, int32_t schools) {
  std::vector<char> block(kBlock);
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
      ReadBody(whole, bytes.substr(0, cut), name, t, schools);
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

std::string ReadPopulation(const Source& schools, const std::string& schoolsName,
                           const Source& students, const std::string& studentsName,
                           core::Tables& t) {
  SchoolSheet sch(schoolsName, t);
  if (std::string err = sch.Read(schools); !err.empty()) return err;
  StudentSheet stud(studentsName, t, sch.Schools());
  if (std::string err = ReadStudents(students, stud, studentsName, t, sch.Schools()); !err.empty())
    return err;
  t.TotSch = sch.Schools();
  t.TotStud = stud.Students();
  t.TotCh = stud.Longest() + 1;
  return {};
}

std::string LoadPopulation(const std::string& dir, core::Engine& engine) {
  const ReadTurn turn(dir);
  if (!turn.Outcome().ok()) return turn.Outcome().English();
  const std::string names[] = {PathIn(dir, kSchoolsFile), PathIn(dir, kStudentsFile)};
  const File schools(names[0]), students(names[1]);
  for (int k = 0; k < 2; ++k) {
    const File& f = k == 0 ? schools : students;
    if (f.Error() != 0)
      return text::Quote(names[k]) + ":1:1: cannot open: " + std::strerror(f.Error());
  }
  const core::TablesPtr fresh = core::Tables::Create();
  // Read with the engine's threads: its parked crew, and no more threads than it may use.
  fresh->Threads = engine.Tables().Threads;
  fresh->Helpers = engine.Tables().Helpers;
  if (std::string err =
          ReadPopulation(schools.Bytes(), names[0], students.Bytes(), names[1], *fresh);
      !err.empty())
    return err;
  engine.Adopt(*fresh);
  return {};
}

}  // namespace io
