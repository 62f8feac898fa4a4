/*
 * Turns relative asset paths into text, JSON or shared typed objects. Text reads pass through
 * Exists, which refuses paths leading out of the root and oversized files, and LoadJson builds on
 * LoadText. Typed loads go through LoadAny to a loader registered for the type, which must happen
 * before the first load. The root folder and the cache are process-wide, built on first use.
 */
#include "platform/resources/resources.h"

#include <unistd.h>

#include <filesystem>

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace fs = std::filesystem;

namespace engine::Resources {
namespace {

std::string FindRoot() {
  if (const char* env = std::getenv("QUARRY_ASSETS"); env && *env) return env;
  char buf[4096];
  // readlink adds no terminator, so one byte of the buffer is held back for the zero written
  // below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    fs::path exeDir = fs::path(buf).parent_path();
    for (auto candidate : {exeDir / "assets", exeDir / ".." / "assets"}) {
      std::error_code ec;
      // Requiring a Scenes folder keeps an unrelated assets folder from being taken. For
      // /opt/g/bin/app, /opt/g/bin/assets is tried first, then /opt/g/assets.
      if (fs::is_directory(candidate / "Scenes", ec)) return candidate.lexically_normal().string();
    }
  }
  return "assets";
}

std::string& Root() {
  static std::string r = FindRoot();
  return r;
}

struct Cache {
  std::unordered_map<std::type_index, AnyLoader> loaders;
  std::unordered_map<std::string, std::shared_ptr<void>> items;  // key: type + path
};
Cache& TheCache() {
  static Cache c;
  return c;
}

// Paths come from game data; keep them inside the asset root.
bool SafeRelative(const std::string& p) {
  if (p.empty() || p[0] == '/') return false;
  // Whole path parts are compared: "a/../b" is refused, while "a..b" passes.
  for (const auto& part : fs::path(p))
    if (part == "..") return false;
  return true;
}

// A path from the game's data, cut for a log line.
std::string Shown(const std::string& path) {
  return path.size() > 80 ? path.substr(0, 80) + "..." : path;
}

}  // namespace

const std::string& root() {
  return Root();
}
void SetRoot(const std::string& dir) {
  Root() = dir;
  Files::SetDataPath(dir);
}
std::string FullPath(const std::string& relative) {
  return Files::Join(Root(), relative);
}
bool Exists(const std::string& relative) {
  if (!SafeRelative(relative) || !Files::Exists(FullPath(relative))) return false;
  std::error_code ec;
  const auto size = fs::file_size(FullPath(relative), ec);
  if (!ec && size <= kMaxAssetBytes) return true;
  LogLine(Shown(relative) + ": larger than " + std::to_string(kMaxAssetBytes) + " bytes; not read");
  return false;
}

std::optional<std::string> LoadText(const std::string& relative) {
  if (!Exists(relative)) return std::nullopt;
  return Files::ReadAllText(FullPath(relative), kMaxTextAssetBytes);
}

std::optional<Json> LoadJson(const std::string& relative) {
  auto text = LoadText(relative);
  if (!text) return std::nullopt;
  auto j = ParseJson(*text);
  if (!j) LogWarning("bad JSON in " + Shown(relative));
  return j;
}

GameObject* LoadTemplate(const std::string& path) {
  return World::Current().LoadTemplate(path);
}

void RegisterLoader(std::type_index type, AnyLoader loader) {
  TheCache().loaders[type] = std::move(loader);
}

std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path) {
  auto& c = TheCache();
  // The type is part of the key, so one path loaded as two types gives two entries and the cast in
  // Load<T> meets only what T's loader made.
  std::string key = std::string(type.name()) + "|" + path;
  if (auto it = c.items.find(key); it != c.items.end()) return it->second;
  auto lit = c.loaders.find(type);
  if (lit == c.loaders.end() || !SafeRelative(path)) return nullptr;
  auto res = lit->second(path);
  // Only successes are kept; a failed load runs its loader again at the next request.
  if (res) c.items[key] = res;
  return res;
}

void ClearCache() {
  TheCache().items.clear();
}

}  // namespace engine::Resources
