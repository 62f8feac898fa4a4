// Folders of a test's own in the system's temporary folder: an empty save
// folder and asset root the engine reads and writes while the test runs.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "platform/resources/resources.h"

namespace testing_support {

// "<prefix>-<what>-<process>-<count>": no other test of any process uses it.
inline std::filesystem::path ScratchPath(const std::string& prefix, const std::string& what) {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// Points the save folder and the asset root at new empty folders; on
// destruction points them back at the previous ones and removes both.
class ScratchFolders {
 public:
  explicit ScratchFolders(const std::string& prefix)
      : data_(ScratchPath(prefix, "data")), assets_(ScratchPath(prefix, "assets")) {
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(assets_);
    previousData_ = engine::Files::persistentDataPath();
    engine::Files::SetPersistentDataPath(data_.string());
    previousAssets_ = engine::Resources::root();
    engine::Resources::SetRoot(assets_.string());
    engine::Resources::ClearCache();
  }
  ~ScratchFolders() {
    engine::Files::SetPersistentDataPath(previousData_);
    engine::Resources::SetRoot(previousAssets_);
    engine::Resources::ClearCache();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
    std::filesystem::remove_all(assets_, ec);
  }
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;

  const std::filesystem::path& data() const { return data_; }
  const std::filesystem::path& assets() const { return assets_; }

 private:
  std::filesystem::path data_, assets_;
  std::string previousData_, previousAssets_;
};

// Points only the save folder at a new empty folder (the assets stay the
// shipped ones); on destruction points it back and removes the folder.
class ScratchSaveFolder {
 public:
  explicit ScratchSaveFolder(const std::string& prefix) : data_(ScratchPath(prefix, "data")) {
    std::filesystem::create_directories(data_);
    previous_ = engine::Files::persistentDataPath();
    engine::Files::SetPersistentDataPath(data_.string());
  }
  ~ScratchSaveFolder() {
    engine::Files::SetPersistentDataPath(previous_);
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  ScratchSaveFolder(const ScratchSaveFolder&) = delete;
  ScratchSaveFolder& operator=(const ScratchSaveFolder&) = delete;

  const std::filesystem::path& data() const { return data_; }

 private:
  std::filesystem::path data_;
  std::string previous_;
};

}  // namespace testing_support
