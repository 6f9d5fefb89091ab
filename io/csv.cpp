/*
 * Builds CSV rows by appending to one string, out_. Each field puts its comma before itself,
 * judged by fields_, so no comma trails when EndRow adds the LF and resets the row's state.
 * lastEmpty_ lets EndRow tell a lone field that wrote no bytes.
 */
#include "io/csv.h"

#include <algorithm>
#include <charconv>

namespace io {
namespace {

bool NeedsQuotes(std::string_view s) {
  // Comes first because front() and back() are undefined on an empty view.
  if (s.empty()) return false;
  if (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t') return true;
  return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void CsvWriter::Separate() {
  if (fields_++ > 0) out_ += ',';
}

CsvWriter& CsvWriter::Field(std::string_view text) {
  Separate();
  lastEmpty_ = text.empty();
  if (!NeedsQuotes(text)) {
    out_ += text;
    return *this;
  }
  out_ += '"';
  for (const char c : text) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
  return *this;
}

CsvWriter& CsvWriter::Field(int64_t number) {
  // Holds a comma and the longest int64_t, 20 characters with its sign.
  char buf[24];
  char* at = buf;
  if (fields_++ > 0) *at++ = ',';
  lastEmpty_ = false;
  out_.append(buf, std::to_chars(at, buf + sizeof buf, number).ptr);
  return *this;
}

CsvWriter& CsvWriter::Fields(const uint16_t* numbers, int32_t n) {
  // Appending each number apart costs more than making it; up to 6 bytes each go out at once.
  char buf[6 * 64];
  for (int32_t done = 0; done < n;) {
    char* at = buf;
    for (const int32_t end = std::min(n, done + 64); done < end; ++done) {
      if (fields_++ > 0) *at++ = ',';
      at = std::to_chars(at, buf + sizeof buf, numbers[done]).ptr;
    }
    out_.append(buf, at);
  }
  // With n at 0 or below nothing was written, so the previous field's state stands.
  if (n > 0) lastEmpty_ = false;
  return *this;
}

CsvWriter& CsvWriter::Skip(int32_t n) {
  if (n <= 0) return *this;
  // At a row's start the first empty field has no comma: Skip(3) gives ",," there, but ",,," after
  // a field.
  out_.append(static_cast<std::size_t>(fields_ > 0 ? n : n - 1), ',');
  fields_ += n;
  lastEmpty_ = true;
  return *this;
}

CsvWriter& CsvWriter::Field(double number, int precision) {
  Separate();
  lastEmpty_ = false;
  // Room for a sign, the 309 digits of the largest double, the point and the decimals.
  const std::size_t at = out_.size();
  out_.resize(at + 311 + static_cast<std::size_t>(std::max(precision, 0)));
  char* const first = out_.data() + at;
  const auto end =
      std::to_chars(first, out_.data() + out_.size(), number, std::chars_format::fixed, precision)
          .ptr;
  out_.resize(static_cast<std::size_t>(end - out_.data()));
  return *this;
}

void CsvWriter::EndRow() {
  // Skip(1) alone in a row wrote nothing, so the quotes go in here; with two fields the comma
  // already marks the row.
  if (fields_ == 1 && lastEmpty_) out_ += "\"\"";
  out_ += '\n';
  fields_ = 0;
  lastEmpty_ = false;
}

}  // namespace io
