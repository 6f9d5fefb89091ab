#include "io/atomic.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include "text/quote.h"

namespace io {
namespace {

// The record of a switch under way: a header, then the temporary files to rename, each ended
// by a NUL, which no file name holds.
constexpr char kRecord[] = ".placesim-journal";
constexpr std::string_view kRecordHeader = "placesim set\n";
constexpr std::size_t kRecordLimit = 64 * 1024;

// A temporary file is its file's name, then this tag, random hex digits and the suffix: a
// pattern no file of the user's is likely to have, so that a leftover can be recognised.
constexpr std::string_view kTag = ".placesim-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kDigits = 16;

core::Status Failure(const std::string& path, int err) {
  return core::Status::Fail(text::Quote(path) + ": " + std::strerror(err));
}

core::Status Unfinished(const std::string& dir, int err) {
  const std::string where = text::Quote(dir) + ": ";
  const std::string reason = std::strerror(err);
  return core::Status::Fail(
      where +
          "a save or export into this folder was interrupted halfway, and finishing it "
          "failed: " +
          reason,
      where +
          "μια αποθήκευση ή εξαγωγή σε αυτόν τον φάκελο διακόπηκε στη μέση, και η "
          "ολοκλήρωσή της απέτυχε: " +
          reason);
}

bool IsTemporary(std::string_view name) {
  if (!name.ends_with(kSuffix) || name.size() < kTag.size() + kDigits + kSuffix.size())
    return false;
  name.remove_suffix(kSuffix.size());
  if (name.substr(name.size() - kDigits).find_first_not_of("0123456789abcdef") !=
      std::string_view::npos)
    return false;
  name.remove_suffix(kDigits);
  return name.ends_with(kTag);
}

// The file a temporary file replaces.
std::string Target(std::string_view temporary) {
  return std::string(
      temporary.substr(0, temporary.size() - kTag.size() - kDigits - kSuffix.size()));
}

std::string FolderOf(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

// The folder open for the *at calls, and locked: flock excludes every other open of it, in
// this process or another, until the descriptor is closed. A file system without locks (some
// network ones) goes on without them.
int OpenLocked(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) continue;
  return fd;
}

struct Turn {
  int fd;
  int err;
  explicit Turn(const std::string& dir) : fd(OpenLocked(dir)), err(fd < 0 ? errno : 0) {}
  ~Turn() {
    if (fd >= 0) close(fd);
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
};

// A new file in folder dir, readable as any new file of the user's would be (the umask
// applies).
int CreateTemporary(int dir, std::string_view target, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[kDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x%08x", random(), random());
    name = std::string(target) + std::string(kTag) + digits + std::string(kSuffix);
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A temporary file not yet renamed over its file, nor handed to a record: closed and removed
// however the writing ends, an exception from a producer or a step included.
struct Temporary {
  int dir = -1;
  std::string name;
  int fd = -1;

  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (fd >= 0) close(fd);
    if (!name.empty()) unlinkat(dir, name.c_str(), 0);
  }
};

// Writes a file's bytes to a new temporary file and flushes it to disk; err is set on failure.
int Prepare(int dir, std::string_view target, const Pieces& next, Temporary& tmp) {
  tmp.dir = dir;
  tmp.fd = CreateTemporary(dir, target, tmp.name);
  if (tmp.fd < 0) {
    tmp.name.clear();
    return errno;
  }
  int err = 0;
  std::string_view piece;
  while (err == 0 && next(piece))
    if (!WriteAll(tmp.fd, piece)) err = errno;
  if (err == 0 && fsync(tmp.fd) != 0) err = errno;
  if (close(std::exchange(tmp.fd, -1)) != 0 && err == 0) err = errno;
  return err;
}

// The temporary files a record names, or false when it is not a record of ours: nothing but
// temporary files of ours in this folder may be renamed by it.
bool ParseRecord(std::string_view record, std::vector<std::string>& temporaries) {
  if (!record.starts_with(kRecordHeader)) return false;
  record.remove_prefix(kRecordHeader.size());
  if (record.empty() || !record.ends_with('\0')) return false;
  while (!record.empty()) {
    const std::string_view name = record.substr(0, record.find('\0'));
    if (!IsTemporary(name) || name.find('/') != std::string_view::npos || Target(name).empty())
      return false;
    temporaries.emplace_back(name);
    record.remove_prefix(name.size() + 1);
  }
  return true;
}

// Finishes a switch that a kill interrupted after its record was put in place: every temporary
// file it names that is still there is renamed over its file (the others were renamed before
// the kill), the folder flushed and the record removed. Reading needs only the renames.
core::Status Finish(int fd, const std::string& dir, bool reading) {
  const int in = openat(fd, kRecord, O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT ? core::Status() : Unfinished(dir, errno);
  std::string record;
  char buf[4096];
  int err = 0;
  while (record.size() <= kRecordLimit) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    record.append(buf, static_cast<std::size_t>(n));
  }
  close(in);
  if (err != 0) return Unfinished(dir, err);
  std::vector<std::string> temporaries;
  if (record.size() > kRecordLimit || !ParseRecord(record, temporaries)) {
    const std::string where = text::Quote(PathIn(dir, kRecord)) + ": ";
    return core::Status::Fail(
        where + "not a record that placesim wrote; remove it to use the files as they are",
        where +
            "δεν είναι καταγραφή του placesim· διαγράψτε το για να χρησιμοποιηθούν τα "
            "αρχεία όπως είναι");
  }
  for (const std::string& t : temporaries)
    if (renameat(fd, t.c_str(), fd, Target(t).c_str()) != 0 && errno != ENOENT)
      return Unfinished(dir, errno);
  if (fsync(fd) != 0 && !reading) return Unfinished(dir, errno);
  if (unlinkat(fd, kRecord, 0) != 0 && !reading) return Unfinished(dir, errno);
  return {};
}

// Temporary files that interrupted replacements left; a failure to remove one is no fault of
// this replacement.
void RemoveTemporaries(int fd) {
  const int copy = dup(fd);
  if (copy < 0) return;
  DIR* d = fdopendir(copy);
  if (d == nullptr) {
    close(copy);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(d))
    if (IsTemporary(e->d_name)) names.emplace_back(e->d_name);
  closedir(d);
  for (const std::string& name : names) unlinkat(fd, name.c_str(), 0);
}

// WriteSet in folder dir, open and locked as fd.
core::Status Replace(int fd, const std::string& dir, const std::vector<FilePieces>& files,
                     const Step& afterStep) {
  if (core::Status s = Finish(fd, dir, false); !s.ok()) return s;
  RemoveTemporaries(fd);
  // A folder in the way would fail only at its rename, after others may have been renamed.
  for (const FilePieces& f : files)
    if (struct stat st{}; fstatat(fd, f.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
      return Failure(PathIn(dir, f.name), EISDIR);
  const auto step = [&] {
    if (afterStep) afterStep();
  };
  std::vector<Temporary> tmps(files.size());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const int err = Prepare(fd, files[i].name, files[i].next, tmps[i]); err != 0)
      return Failure(PathIn(dir, files[i].name), err);
    names.push_back(tmps[i].name);
    step();
  }
  // One rename is a switch by itself; several need the record, so that a kill between them
  // leaves a switch the next operation finishes.
  const bool recorded = files.size() > 1;
  if (recorded) {
    std::string record(kRecordHeader);
    for (const std::string& name : names) record += name + '\0';
    Temporary tmp;
    int err = Prepare(fd, kRecord, Once(record), tmp);
    if (err == 0 && renameat(fd, tmp.name.c_str(), fd, kRecord) != 0) err = errno;
    if (err == 0) tmp.name.clear();
    // Without the record on disk, renames that reached it could not be finished after a crash.
    if (err == 0 && fsync(fd) != 0) {
      err = errno;
      unlinkat(fd, kRecord, 0);
    }
    if (err != 0) return Failure(PathIn(dir, kRecord), err);
    for (Temporary& t : tmps) t.name.clear();  // the record's now, whatever happens next
    step();
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (renameat(fd, names[i].c_str(), fd, files[i].name.c_str()) != 0) {
      core::Status failed = Failure(PathIn(dir, files[i].name), errno);
      if (!recorded) return failed;
      return core::Status::Fail(
          failed.English() + "; the next save, export or load here finishes replacing the files",
          failed.Greek() +
              "· η επόμενη αποθήκευση, εξαγωγή ή φόρτωση εδώ ολοκληρώνει την "
              "αντικατάσταση των αρχείων");
    }
    tmps[i].name.clear();
    step();
  }
  int err = fsync(fd) == 0 ? 0 : errno;
  if (recorded) {
    if (unlinkat(fd, kRecord, 0) != 0 && err == 0) err = errno;
    step();
  }
  return err == 0 ? core::Status() : Failure(dir, err);
}

}  // namespace

std::string PathIn(const std::string& dir, std::string_view file) {
  return (std::filesystem::path(dir) / file).string();
}

core::Status MakeFolder(const std::string& dir) {
  if (mkdir(dir.c_str(), 0777) == 0) return {};
  int err = errno;
  if (err == ENOENT) {
    const std::string parent = std::filesystem::path(dir).parent_path().string();
    if (!parent.empty() && parent != dir) {
      if (core::Status s = MakeFolder(parent); !s.ok()) return s;
      if (mkdir(dir.c_str(), 0777) == 0) return {};
      err = errno;
    }
  }
  if (err == EEXIST) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0)
      return S_ISDIR(st.st_mode) ? core::Status() : Failure(dir, ENOTDIR);
    // There, but leading nowhere: a symbolic link whose target is missing.
    if (errno == ENOENT) {
      const std::string where = text::Quote(dir) + ": ";
      return core::Status::Fail(where + "a symbolic link to a missing folder",
                                where + "συμβολικός σύνδεσμος προς φάκελο που δεν υπάρχει");
    }
    err = errno;
  }
  return Failure(dir, err);
}

Pieces Once(std::string_view bytes) {
  return [bytes, done = false](std::string_view& piece) mutable {
    piece = bytes;
    return !std::exchange(done, true);
  };
}

Pieces Owned(std::string bytes) {
  return [bytes = std::make_shared<const std::string>(std::move(bytes)),
          done = false](std::string_view& piece) mutable {
    piece = *bytes;
    return !std::exchange(done, true);
  };
}

core::Status WriteSet(const std::string& dir, const std::vector<FilePieces>& files,
                      const Step& afterStep) {
  if (core::Status s = MakeFolder(dir); !s.ok()) return s;
  const Turn turn(dir);
  if (turn.fd < 0) return Failure(dir, turn.err);
  return Replace(turn.fd, dir, files, afterStep);
}

core::Status WriteAtomic(const std::string& path, std::string_view bytes) {
  const std::string dir = FolderOf(path);
  const Turn turn(dir);
  // Named by the file, as the rename into a missing folder would have failed.
  if (turn.fd < 0) return Failure(path, turn.err);
  return Replace(turn.fd, dir, {{std::filesystem::path(path).filename().string(), Once(bytes)}},
                 {});
}

ReadTurn::ReadTurn(const std::string& dir) : fd_(OpenLocked(dir)) {
  if (fd_ >= 0) outcome_ = Finish(fd_, dir, true);
}

ReadTurn::~ReadTurn() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace io
