#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace io {

// The path of file in folder dir.
std::string PathIn(const std::string& dir, std::string_view file);

// Creates the folder, and its parents, when missing. Empty on success, else "DIR: reason".
std::string MakeFolder(const std::string& dir);

// Replaces the file at path with bytes all at once: they go to a new temporary file in the same
// folder, which is flushed to disk and renamed over path, so that a reader, or a crash, sees the
// old file or the new one and never part of one. Empty on success, else "PATH: reason"; on a
// failure the old file is untouched and no temporary file is left behind.
std::string WriteAtomic(const std::string& path, std::string_view bytes);

// Bytes made piece by piece, so that a large file never has to be held whole: each call points
// piece at the next one, which stays valid until the next call, or returns false at the end.
using Pieces = std::function<bool(std::string_view& piece)>;
// bytes as a single piece; they must outlive the writing.
Pieces Once(std::string_view bytes);
struct FilePieces {
  std::string path;
  Pieces next;
};
// Several files that belong together, each replaced as WriteAtomic does; every temporary file is
// complete before the first rename, so a failure to write any of them changes none. A folder
// that cannot be flushed is reported after every file has been replaced.
std::string WriteAtomic(const std::vector<FilePieces>& files);

}  // namespace io
