#include "io/atomic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "text/quote.h"

namespace io {
namespace {

std::string Failure(const std::string& path, int err) {
  return text::Quote(path) + ": " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

// A new file beside path, readable as any new file of the user's would be (the umask applies).
int CreateTemporary(const std::string& path, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(random());
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// The rename lives in the folder's entry, which needs its own flush to survive a crash.
int SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return err;
}

// A temporary file not yet renamed over its path: closed and removed however the writing ends,
// an exception from a producer included.
struct Temporary {
  std::string name;
  int fd = -1;

  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (fd >= 0) close(fd);
    if (!name.empty()) unlink(name.c_str());
  }
};

// Writes bytes to a new temporary file beside path and flushes it to disk.
std::string Prepare(const std::string& path, const Pieces& next, Temporary& tmp) {
  // A folder in the way would fail only at the rename, after other files may have been replaced.
  if (struct stat st{}; stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Failure(path, EISDIR);
  tmp.fd = CreateTemporary(path, tmp.name);
  if (tmp.fd < 0) {
    const int err = errno;
    tmp.name.clear();
    return Failure(path, err);
  }
  int err = 0;
  std::string_view piece;
  while (err == 0 && next(piece))
    if (!WriteAll(tmp.fd, piece)) err = errno;
  if (err == 0 && fsync(tmp.fd) != 0) err = errno;
  if (close(std::exchange(tmp.fd, -1)) != 0 && err == 0) err = errno;
  return err == 0 ? std::string() : Failure(path, err);
}

}  // namespace

std::string PathIn(const std::string& dir, std::string_view file) {
  return (std::filesystem::path(dir) / file).string();
}

std::string MakeFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return text::Quote(dir) + ": " + ec.message();
  if (!std::filesystem::is_directory(dir, ec)) return Failure(dir, ENOTDIR);
  return {};
}

Pieces Once(std::string_view bytes) {
  return [bytes, done = false](std::string_view& piece) mutable {
    piece = bytes;
    return !std::exchange(done, true);
  };
}

std::string WriteAtomic(const std::string& path, std::string_view bytes) {
  return WriteAtomic(std::vector<FilePieces>{{path, Once(bytes)}});
}

std::string WriteAtomic(const std::vector<FilePieces>& files) {
  std::vector<Temporary> tmps(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (std::string err = Prepare(files[i].path, files[i].next, tmps[i]); !err.empty()) return err;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (rename(tmps[i].name.c_str(), files[i].path.c_str()) != 0)
      return Failure(files[i].path, errno);
    tmps[i].name.clear();
  }
  // Every file is replaced before any folder is flushed, so that a failed flush cannot leave
  // some files old and others new; each folder is flushed once.
  std::vector<std::string> dirs;
  std::string err;
  for (const FilePieces& f : files) {
    std::string dir = FolderOf(f.path);
    if (std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) continue;
    if (const int e = SyncFolder(dir); e != 0 && err.empty()) err = Failure(f.path, e);
    dirs.push_back(std::move(dir));
  }
  return err;
}

}  // namespace io
