#include "platform/files/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
}  // namespace

const std::string& persistentDataPath() { return PersistentPath(); }
void SetPersistentDataPath(const std::string& dir) { PersistentPath() = dir; }
const std::string& dataPath() { return DataPathRef(); }
void SetDataPath(const std::string& dir) { DataPathRef() = dir; }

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

std::optional<std::string> ReadAllText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("read", path, "cannot open");
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    LogError("read", path, "read error");
    return std::nullopt;
  }
  return ss.str();
}

bool WriteAllText(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      LogError("write", path, "cannot open");
      return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      LogError("write", path, "write error");
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    LogError("write", path, ec.message());
    fs::remove(tmp, ec);
    return false;
  }
  return true;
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
