// Shared by the core, persistence and ads tests: fresh singletons, a scratch
// save folder, and a scratch asset root that tests fill with small templates.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/sound_mgr.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "persistence/game_cfg_mgr.h"
#include "platform/ads/ads.h"
#include "platform/files/files.h"
#include "platform/resources/resources.h"
#include "support/game_services.h"

namespace core_testing {

inline std::filesystem::path ScratchPath(const std::string& what) {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         ("quarry-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void ResetSingletons() {
  testing_support::ResetGameServices();
  SoundMgr::ResetForTests();
  engine::AdService::ResetForTests();
}

// Every test starts with fresh services, an empty save folder and an empty
// asset root of its own.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSingletons();
    data_ = ScratchPath("data");
    std::filesystem::create_directories(data_);
    previousData_ = engine::Files::persistentDataPath();
    engine::Files::SetPersistentDataPath(data_.string());
    assets_ = ScratchPath("assets");
    std::filesystem::create_directories(assets_);
    previousAssets_ = engine::Resources::root();
    engine::Resources::SetRoot(assets_.string());
    engine::Resources::ClearCache();
  }
  void TearDown() override {
    ResetSingletons();
    engine::Files::SetPersistentDataPath(previousData_);
    engine::Resources::SetRoot(previousAssets_);
    engine::Resources::ClearCache();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
    std::filesystem::remove_all(assets_, ec);
  }

  void WriteAsset(const std::string& rel, const std::string& text) {
    WriteText(assets_ / rel, text);
  }
  std::filesystem::path SavePath() const { return data_ / GameCfgMgr::gameFileName; }
  std::filesystem::path VolumePath() const { return data_ / GameCfgMgr::volumeFileName; }

  std::filesystem::path data_, assets_;

 private:
  std::string previousData_, previousAssets_;
};

}  // namespace core_testing
