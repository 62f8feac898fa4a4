/*
 * Supplies the program's name and version, its asset root and its log file. The two macros below
 * only stand in when the build defines none.
 */
#include "app/desktop.h"

#include <cstdlib>
#include <filesystem>

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"

#ifndef QUARRY_VERSION
#define QUARRY_VERSION "0.0.0"
#endif
#ifndef QUARRY_APP_ID
#define QUARRY_APP_ID "quarry"
#endif

namespace app {

namespace fs = std::filesystem;

std::string VersionText() {
  return std::string("quarry ") + QUARRY_VERSION;
}

const char* AppId() {
  return QUARRY_APP_ID;
}

std::string FindAssetRoot(const std::string& flag) {
  if (!flag.empty()) return flag;
  // A variable that is set but empty counts as unset, and the search goes on.
  if (const char* env = std::getenv("QUARRY_ASSETS"); env && *env) return env;
#ifdef QUARRY_ASSETS_FROM_BIN
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = self.parent_path() / QUARRY_ASSETS_FROM_BIN;
    // The folder counts only if it holds Scenes; otherwise the engine's own root is used.
    if (fs::is_directory(installed / "Scenes", ec)) return installed.lexically_normal().string();
  }
#endif
  return engine::Resources::root();
}

void StartLogFile() {
  // An empty result means there is no log to note anything in.
  if (engine::OpenLogFile(engine::DefaultLogDirectory()).empty()) return;
  engine::LogDetail(VersionText());
  engine::LogDetail("assets: " + engine::Resources::root());
  engine::LogDetail("saves: " + engine::Files::persistentDataPath());
}

}  // namespace app
