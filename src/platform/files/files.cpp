#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/log/log.h"

namespace fs = std::filesystem;

namespace engine::Files {
namespace {
std::string& PersistentPath() {
  static std::string p = DefaultPersistentDataPath();
  return p;
}
std::string& DataPathRef() {
  static std::string p = "assets";
  return p;
}
thread_local std::string t_lastError;
void LogError(const std::string& what, const std::string& path, const std::string& why) {
  t_lastError = what + " failed: " + path + ": " + why;
  LogLine(t_lastError);
}
bool& ReadFaults() {
  static bool fail = false;
  return fail;
}
}  // namespace

const std::string& persistentDataPath() {
  return PersistentPath();
}
void SetPersistentDataPath(const std::string& dir) {
  PersistentPath() = dir;
}
const std::string& dataPath() {
  return DataPathRef();
}
void SetDataPath(const std::string& dir) {
  DataPathRef() = dir;
}

std::string DefaultPersistentDataPath(std::string* warning) {
  std::string why;
  // The base directory specification asks for an absolute path; a relative
  // one is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    if (fs::path(xdg).is_absolute()) return Join(xdg, "quarry");
    why = std::string("XDG_DATA_HOME is not an absolute path (") + xdg + "), so it is ignored";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::string dir = Join(Join(home, ".local/share"), "quarry");
    if (warning && !why.empty()) *warning = why + "; saves go to " + dir;
    return dir;
  }
  // Neither says where: a folder in the current one, named in full.
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  const std::string dir = ec ? std::string("quarry-data") : (here / "quarry-data").string();
  if (warning)
    *warning =
        (why.empty() ? std::string() : why + ", and ") + "HOME is not set; saves go to " + dir;
  return dir;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool CreateDirectory(const std::string& path) {
  std::error_code made, seen;
  fs::create_directories(path, made);
  if (fs::is_directory(path, seen)) return true;
  // The creation's own error says why (a permission, a full disk); the
  // check after it would only say the folder is not there.
  LogError("create directory", path, made ? made.message() : "not a directory");
  return false;
}

std::string FolderProblem(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  if (ec) p = dir;
  // The folder, or else the nearest one above it that is there: the one
  // it would be created in.
  for (;;) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return p.string() + " is not a folder";
      if (::access(p.c_str(), W_OK | X_OK) != 0) return p.string() + ": " + std::strerror(errno);
      return {};
    }
    if (errno != ENOENT) return p.string() + ": " + std::strerror(errno);
    if (!p.has_parent_path() || p.parent_path() == p) return {};
    p = p.parent_path();
  }
}

std::optional<std::string> ReadAllText(const std::string& path, std::size_t maxBytes) {
  if (ReadFaults()) {
    LogError("read", path, "input/output error");
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LogError("read", path, std::strerror(errno));
    return std::nullopt;
  }
  std::string text;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal arrived before any data was read; nothing is lost, so try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LogError("read", path, std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    // A read of zero bytes is the end of the file. An empty file therefore gives an empty string,
    // not nullopt.
    if (n == 0) break;
    // Checked while reading, so a huge file is never held whole.
    if (text.size() + std::size_t(n) > maxBytes) {
      LogError("read", path, "larger than " + std::to_string(maxBytes) + " bytes");
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, std::size_t(n));
  }
  ::close(fd);
  return text;
}

namespace {

// write may take fewer bytes than asked, so the loop goes on from where it stopped: if 60 of 100
// bytes are taken, the next call offers the 40 from offset 60. Empty text succeeds without a
// write.
bool WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

std::string TemporaryPrefix(const std::string& path) {
  return path + ".tmp";
}

// A name nobody else can have planted: O_EXCL refuses an existing file and a
// symbolic link alike, so a link at the temporary name is never followed.
int OpenUniqueTemporary(const std::string& path, std::string& tmp) {
  // Keeps names apart when two threads write the same path within one clock tick; the process id
  // does so between processes.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 64; ++attempt) {
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%x.%llx", int(::getpid()), serial++,
                  static_cast<unsigned long long>(tick) & 0xffffffull);
    tmp = TemporaryPrefix(path) + suffix;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt. Any other failure would repeat, so it
    // returns at once with errno still set for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolderOf(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#ifdef __EMSCRIPTEN__
  // In a page the folder is a copy in memory of the page's IndexedDB store:
  // the page copies the change there now (Module.persistFiles).
  EM_ASM({
    if (Module.persistFiles) Module.persistFiles();
  });
#endif
}

// Where a write to `path` lands: the file itself, or the end of its chain of
// symbolic links. Empty when the chain loops or is too long.
std::string WriteTarget(const std::string& path) {
  fs::path at(path);
  std::error_code ec;
  for (int hop = 0; hop < 16; ++hop) {
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return {};
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return {};
}

// A link is kept and written through; said once per path, not at every save.
void NoteLink(const std::string& path, const std::string& target) {
  static std::mutex mutex;
  static std::set<std::string> noted;
  std::lock_guard lock(mutex);
  if (noted.insert(path).second)
    LogLine(path + " is a link; it is kept, and " + target + " is the file written");
}

}  // namespace

bool WriteAllText(const std::string& linkOrPath, const std::string& text) {
  const std::string path = WriteTarget(linkOrPath);
  if (path.empty()) {
    LogError("write", linkOrPath, "too many levels of symbolic links");
    return false;
  }
  if (path != linkOrPath) NoteLink(linkOrPath, path);
  std::string tmp;
  const int fd = OpenUniqueTemporary(path, tmp);
  if (fd < 0) {
    LogError("write", path, std::string("cannot open a temporary file: ") + std::strerror(errno));
    return false;
  }
  const bool written = WriteWhole(fd, text) && ::fsync(fd) == 0;
  const int err = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    LogError("write", path, std::strerror(written ? errno : err));
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    LogError("write", path, std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself is only durable once the folder is on disk.
  SyncFolderOf(path);
  return true;
}

namespace {
// A temporary is named ".<pid>.<serial>.<tick>" after the prefix; true when
// that process is alive (ours included: a write of this run may be under way).
bool WriterRunning(const std::string& suffix) {
  if (suffix.size() < 2 || suffix[0] != '.') return false;
  int pid = 0;
  const char* begin = suffix.data() + 1;
  const char* end = suffix.data() + suffix.size();
  auto [p, ec] = std::from_chars(begin, end, pid);
  if (ec != std::errc() || p == begin || (p != end && *p != '.') || pid <= 0) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}
}  // namespace

int RemoveStaleTemporaries(const std::string& path) {
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (WriterRunning(name.substr(prefix.size()))) continue;
    // Links are removed themselves, never what they point to.
    const auto st = fs::symlink_status(it->path(), ec);
    if (ec || fs::is_directory(st)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

const std::string& LastError() {
  return t_lastError;
}

FolderLock LockFolder(const std::string& dir, const std::string& lockName) {
  // One lock per folder per process; a second call for a folder already
  // held is answered from here (flock on a new descriptor would conflict
  // with our own).
  static std::mutex mutex;
  static std::set<std::string> held;
  std::lock_guard lock(mutex);
  std::error_code ec;
  const std::string key = fs::absolute(dir, ec).lexically_normal().string();
  if (held.count(key)) return FolderLock::Held;
  if (!CreateDirectory(dir)) return FolderLock::Unavailable;
  const std::string file = Join(dir, lockName);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    LogError("lock", dir, std::strerror(errno));
    return FolderLock::Unavailable;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return FolderLock::TakenByOther;
    LogError("lock", dir, std::strerror(err));
    return FolderLock::Unavailable;
  }
  // Never closed: the lock lasts as long as the process.
  held.insert(key);
  return FolderLock::Held;
}

void FailReadsForTests(bool fail) {
  ReadFaults() = fail;
}

// False has two meanings: an error, which is logged, or nothing at the path to delete, which is
// not.
bool Delete(const std::string& path) {
  std::error_code ec;
  if (fs::remove(path, ec)) return true;
  if (ec) LogError("delete", path, ec.message());
  return false;
}

bool Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  LogError("rename", from, ec.message());
  return false;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace engine::Files
