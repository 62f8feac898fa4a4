// A throw-away asset root for tests that load resources from files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resources/resources.h"

namespace render_test {

class AssetDir {
 public:
  AssetDir() : previous_(engine::Resources::root()) {
    // The process id keeps test programs that run at the same time apart, and the counter
    // separates several roots made within one process.
    dir_ =
        std::filesystem::temp_directory_path() /
        ("quarry_render_assets_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    // Shaders and fonts come from the real assets.
    for (const char* sub : {"Shaders", "Fonts"})
      std::filesystem::copy(std::filesystem::path(previous_) / sub, dir_ / sub,
                            std::filesystem::copy_options::recursive);
    // The cache is emptied along with the change of root, so that a resource loaded from the old
    // root is not handed out for the same path under the new one.
    engine::Resources::ClearCache();
    engine::Resources::SetRoot(dir_.string());
  }
  ~AssetDir() {
    engine::Resources::ClearCache();
    engine::Resources::SetRoot(previous_);
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    auto p = dir_ / relative;
    // An ofstream does not create missing folders.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    Write(relative, std::string(bytes.begin(), bytes.end()));
  }

 private:
  static inline int counter_ = 0;
  std::string previous_;
  std::filesystem::path dir_;
};

}  // namespace render_test
