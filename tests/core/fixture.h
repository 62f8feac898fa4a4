// Shared by the core, persistence and ads tests: fresh singletons, a scratch
// save folder, and a scratch asset root that tests fill with small templates.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/sound_mgr.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "platform/ads/ads.h"
#include "platform/files/files.h"
#include "platform/resources/resources.h"
#include "saves/game_cfg_mgr.h"
#include "support/game_services.h"
#include "support/scratch_folders.h"

namespace core_testing {

inline std::filesystem::path ScratchPath(const std::string& what) {
  return testing_support::ScratchPath("quarry", what);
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
    folders_.emplace("quarry");
    data_ = folders_->data();
    assets_ = folders_->assets();
  }
  void TearDown() override {
    ResetSingletons();
    folders_.reset();
  }

  void WriteAsset(const std::string& rel, const std::string& text) {
    WriteText(assets_ / rel, text);
  }
  std::filesystem::path SavePath() const { return data_ / GameCfgMgr::gameFileName; }
  std::filesystem::path VolumePath() const { return data_ / GameCfgMgr::volumeFileName; }

  std::filesystem::path data_, assets_;

 private:
  std::optional<testing_support::ScratchFolders> folders_;
};

}  // namespace core_testing
