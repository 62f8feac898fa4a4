#include "platform/files/files.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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
void LogError(const std::string& what, const std::string& path, const std::string& why) {
  LogLine(what + " failed: " + path + ": " + why);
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

std::string DefaultPersistentDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return Join(xdg, "quarry");
  if (const char* home = std::getenv("HOME"); home && *home)
    return Join(Join(home, ".local/share"), "quarry");
  return "quarry-data";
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
  std::error_code ec;
  fs::create_directories(path, ec);
  if (fs::is_directory(path, ec)) return true;
  LogError("create directory", path, ec ? ec.message() : "not a directory");
  return false;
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
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LogError("read", path, std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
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
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 64; ++attempt) {
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%x.%llx", int(::getpid()), serial++,
                  static_cast<unsigned long long>(tick) & 0xffffffull);
    tmp = TemporaryPrefix(path) + suffix;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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

}  // namespace

bool WriteAllText(const std::string& path, const std::string& text) {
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

int RemoveStaleTemporaries(const std::string& path) {
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // Links are removed themselves, never what they point to.
    const auto st = fs::symlink_status(it->path(), ec);
    if (ec || fs::is_directory(st)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

void FailReadsForTests(bool fail) {
  ReadFaults() = fail;
}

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
