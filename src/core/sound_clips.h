// The game's sound clips by resource path, and the one way game code plays an
// effect: through the sound service, so the player's effect switch governs it.
#pragma once

#include <map>
#include <string>

#include "core/sound_mgr.h"

namespace SoundClips {

inline constexpr const char* kMusic = "Audio/Music";
inline constexpr const char* kDig = "Audio/Dig";
inline constexpr const char* kPickUp = "Audio/PickUp";
inline constexpr const char* kCoin = "Audio/Coin";
inline constexpr const char* kDelivery = "Audio/Delivery";
inline constexpr const char* kPayment = "Audio/Payment";
inline constexpr const char* kHire = "Audio/Hire";
inline constexpr const char* kButton = "Audio/Click";
inline constexpr const char* kElevator = "Audio/Elevator";
inline constexpr const char* kFinish = "Audio/Finish";
inline constexpr const char* kRefuse = "Audio/Refuse";
inline constexpr const char* kFull = "Audio/Full";

inline bool Play(const char* path) {
  return SoundMgr::Instance().PlayEffect(path);
}

// For cues that come in quick runs (instalments every few frames): at most
// one start per `gap` seconds of real time, so a run ticks instead of rings.
inline bool PlaySpaced(const char* path, double gap) {
  static std::map<std::string, double> last;
  const double now =
      engine::World::HasCurrent() ? engine::World::Current().time().unscaledTime : 0.0;
  auto it = last.find(path);
  if (it != last.end() && now >= it->second && now - it->second < gap) return false;
  last[path] = now;
  return Play(path);
}

}  // namespace SoundClips
