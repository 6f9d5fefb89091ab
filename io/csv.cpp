#include "io/csv.h"

#include <charconv>

namespace io {
namespace {

bool NeedsQuotes(std::string_view s) {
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
  Separate();
  lastEmpty_ = false;
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
  out_.append(buf, end);
  return *this;
}

void CsvWriter::EndRow() {
  if (fields_ == 1 && lastEmpty_) out_ += "\"\"";
  out_ += '\n';
  fields_ = 0;
  lastEmpty_ = false;
}

}  // namespace io
