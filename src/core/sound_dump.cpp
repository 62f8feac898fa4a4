// The sound section of the `dump` line: what a listener would have heard so
// far (audible starts per clip), what is audible now, and the two volumes.
#include "core/sound_mgr.h"
#include "platform/audio/audio.h"
#include "platform/debug/state_dump.h"

namespace {
const bool registered = [] {
  engine::StateDump::Register(15, "sound", [](engine::Json& out) {
    engine::Json heard = engine::Json::object();
    for (const auto& [clip, count] : engine::Audio::AudibleStarts()) heard[clip] = count;
    engine::Json now = engine::Json::array();
    for (const std::string& clip : engine::Audio::AudibleNow()) now.push_back(clip);
    engine::Json sound = engine::Json::object();
    sound["heard"] = std::move(heard);
    sound["audible"] = std::move(now);
    sound["musicVolume"] = SoundMgr::Instance().MusicVolume();
    sound["effectVolume"] = SoundMgr::Instance().EffectVolume();
    out["sound"] = std::move(sound);
  });
  return true;
}();
}  // namespace
