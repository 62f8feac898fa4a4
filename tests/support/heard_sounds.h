// Effects played through the sound service, as a listener would hear them:
// a fresh service whose effect source sits in the test's world at the level
// of a switch that is on, and the audible starts counted from zero. A scratch
// asset root without sounds gets a copy of the shipped ones.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/sound_mgr.h"
#include "platform/audio/audio.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "support/shipped_assets.h"

namespace testing_support {

class HeardSounds {
 public:
  explicit HeardSounds(engine::World& world) {
    SoundMgr::ResetForTests();
    namespace fs = std::filesystem;
    const fs::path here = fs::path(engine::Resources::root()) / "Audio";
    std::error_code ec;
    // Whether or not the environment names the asset root (CTest does, a
    // test program run by hand need not).
    if (!fs::exists(here, ec))
      fs::copy(fs::path(ShippedAssetRoot()) / "Audio", here, fs::copy_options::recursive, ec);
    engine::GameObject* speaker = world.CreateObject("Speaker");
    auto* source = speaker->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    SoundMgr::Instance().effect = source;
    SoundMgr::Instance().SetEffectVolume(SoundMgr::kOnVolume);
    engine::Audio::ResetAudibleStarts();
  }
  ~HeardSounds() {
    SoundMgr::ResetForTests();
    engine::Audio::ResetAudibleStarts();
  }
  // Audible starts per clip name since the start or the last Clear.
  std::map<std::string, int> Heard() const { return engine::Audio::AudibleStarts(); }
  void Clear() { engine::Audio::ResetAudibleStarts(); }
};

}  // namespace testing_support
