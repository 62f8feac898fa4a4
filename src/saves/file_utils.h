// File functions with a log-and-report convention: every file-system error is
// written to the log and shows only in the result, never as an exception.
#pragma once

#include <string>

namespace Utils {

class FileUtils {
 public:
  static bool DirExists(const std::string& path);
  // Creates it with any missing parents.
  static bool CreateDir(const std::string& path);
  // Deletes it with everything inside.
  static bool DeleteDir(const std::string& path);
  static bool FileExists(const std::string& path);
  static bool DeleteFile(const std::string& path);
  // 1 with `file` := the whole text; -1 with `file` empty on error.
  static int ReadFromFile(const std::string& path, std::string& file);
  // -1 without touching the disk when `file` is empty. Otherwise creates or
  // replaces the file (and its folder) and returns 1, or -1 on error. The text
  // goes to a temporary file first and is renamed over the old one, so a run
  // killed mid-write leaves the old file or the new one, never half of either.
  static int WriteToFile(const std::string& path, const std::string& file);
  // `path` under the read-only data folder, as a file URI.
  static std::string GetStreamingAssets(const std::string& path);
};

}  // namespace Utils
