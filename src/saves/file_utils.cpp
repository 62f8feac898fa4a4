/*
 * Reports the outcome of file operations as a bool, or as 1 and -1 for reading and writing text.
 * Most of the work goes to engine::Files; deleting a folder and building a file URI use
 * std::filesystem through its error_code overloads. The functions share no state, so they need no
 * order of calls.
 */
#include "saves/file_utils.h"

#include <filesystem>
#include <system_error>

#include "platform/files/files.h"
#include "platform/log/log.h"

namespace fs = std::filesystem;

namespace Utils {

bool FileUtils::DirExists(const std::string& path) {
  return engine::Files::DirectoryExists(path);
}

bool FileUtils::CreateDir(const std::string& path) {
  return engine::Files::CreateDirectory(path);
}

bool FileUtils::DeleteDir(const std::string& path) {
  std::error_code ec;
  // is_directory is also false when the path is missing or can't be examined. Without this check
  // remove_all would delete a plain file too.
  if (!fs::is_directory(path, ec)) {
    engine::LogLine("delete directory failed: " + path + ": not a directory");
    return false;
  }
  fs::remove_all(path, ec);
  if (ec) {
    engine::LogLine("delete directory failed: " + path + ": " + ec.message());
    return false;
  }
  return true;
}

bool FileUtils::FileExists(const std::string& path) {
  return engine::Files::Exists(path);
}

bool FileUtils::DeleteFile(const std::string& path) {
  if (!engine::Files::Exists(path)) {
    engine::LogLine("delete failed: " + path + ": no such file");
    return false;
  }
  return engine::Files::Delete(path);
}

int FileUtils::ReadFromFile(const std::string& path, std::string& file) {
  file.clear();
  auto text = engine::Files::ReadAllText(path);
  if (!text) return -1;
  file = std::move(*text);
  return 1;
}

int FileUtils::WriteToFile(const std::string& path, const std::string& file) {
  if (file.empty()) return -1;
  // A bare name such as "a.txt" has an empty parent, so no folder is checked or created for it.
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !engine::Files::DirectoryExists(parent.string()) &&
      !engine::Files::CreateDirectory(parent.string()))
    return -1;
  return engine::Files::WriteAllText(path, file) ? 1 : -1;
}

std::string FileUtils::GetStreamingAssets(const std::string& path) {
  std::error_code ec;
  fs::path base = fs::absolute(engine::Files::dataPath(), ec);
  if (ec) base = engine::Files::dataPath();
  return "file://" + (base / path).lexically_normal().string();
}

}  // namespace Utils
