#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace io {

// The path of file in folder dir.
std::string PathIn(const std::string& dir, std::string_view file);

// Creates the folder, and its parents, when missing. Fails with "DIR: reason".
core::Status MakeFolder(const std::string& dir);

// Bytes made piece by piece, so that a large file never has to be held whole: each call points
// piece at the next one, which stays valid until the next call, or returns false at the end.
using Pieces = std::function<bool(std::string_view& piece)>;
// bytes as a single piece; they must outlive the writing.
Pieces Once(std::string_view bytes);
// bytes as a single piece that holds them itself.
Pieces Owned(std::string bytes);
struct FilePieces {
  std::string name;  // of a file in the folder: no '/'
  Pieces next;
};

// Run after each step of a replacement that changes the folder: a temporary file complete, the
// record of the switch put in place, a file renamed, the record removed. A test's way to stop
// a replacement at each of those moments, by throwing or by ending the process.
using Step = std::function<void()>;

// Replaces files in folder dir, which is created when missing, as one set. Each file's bytes go
// to a temporary file beside it, flushed to disk; once all are complete, a small record in the
// folder names them, and then they are renamed over the files and the folder is flushed. Every
// operation of this file on a folder takes turns with the others on it, in this process or
// another, and first finishes a switch that a kill interrupted, so that through them the folder
// holds the whole old set or the whole new one, never a mix. A replacement also removes the
// temporary files that interrupted ones left; other files in the folder are left alone.
// Fails with "PATH: reason": a folder where a file should go is refused before anything is
// written, and any failure before the renames changes nothing and leaves no temporary file.
core::Status WriteSet(const std::string& dir, const std::vector<FilePieces>& files,
                      const Step& afterStep = {});

// The file at path replaced with bytes as WriteSet replaces a set of one; its folder must exist.
core::Status WriteAtomic(const std::string& path, std::string_view bytes);

// A turn at folder dir for reading a set from it: replacements wait while it lives. A switch
// that a kill interrupted there is finished first; when that fails (a read-only medium, say),
// Outcome() says why and the folder must not be read, since its files may be a mix. A folder
// that cannot be opened is left to the reading to report.
class ReadTurn {
 public:
  explicit ReadTurn(const std::string& dir);
  ~ReadTurn();
  ReadTurn(const ReadTurn&) = delete;
  ReadTurn& operator=(const ReadTurn&) = delete;

  const core::Status& Outcome() const { return outcome_; }

 private:
  int fd_;
  core::Status outcome_;
};

}  // namespace io
