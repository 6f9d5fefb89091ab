#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace io {

// CSV text as RFC 4180 has it: fields separated by commas, rows ended by LF. A field is quoted,
// its quotes doubled, when it holds a comma, a quote, CR or LF, or starts or ends with a blank
// (which some readers would trim); a row of one empty field is written as "" so that it is not
// an empty line.
class CsvWriter {
 public:
  CsvWriter() = default;
  // Writes into room, emptied first, so that its capacity serves again.
  explicit CsvWriter(std::string room) : out_(std::move(room)) { out_.clear(); }

  CsvWriter& Field(std::string_view text);
  CsvWriter& Field(int64_t number);
  // In fixed notation with precision digits after the point, whatever the locale says.
  CsvWriter& Field(double number, int precision);
  // Small numbers, each a field of its own: a list's worth in one go, as a student's choices.
  CsvWriter& Fields(const uint16_t* numbers, int32_t n);
  // An empty field.
  CsvWriter& Skip() { return Field(std::string_view()); }
  // Empty fields.
  CsvWriter& Skip(int32_t n);
  void EndRow();

  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }
  // Room for bytes more of text, when the caller can tell the size ahead.

 private:
  void Separate();

  std::string out_;
  int fields_ = 0;  // in the current row
  bool lastEmpty_ = false;
};

}  // namespace io
