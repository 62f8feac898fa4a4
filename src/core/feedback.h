// Cues any part of the game can give the player: a refused purchase (the
// refusal sound, and a note when the HUD shows one) and the colour a price
// takes while it is, or is not, affordable.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "core/game_manager.h"
#include "core/sound_clips.h"
#include "platform/ui/ui.h"

namespace Feedback {

inline constexpr glm::vec4 kAffordable{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kTooDear{1.0f, 0.42f, 0.38f, 1.0f};

// Who shows the note of a refusal (the HUD sets it; empty: sound only).
inline std::function<void()>& RefusalNote() {
  static std::function<void()> note;
  return note;
}

// Who shows a note of the game's on the HUD (empty: none).
inline std::function<void(const std::string&)>& NoteSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// Tells the player something that just happened to them, for a few seconds.
inline void Note(const std::string& text) {
  if (const auto& sink = NoteSink()) sink(text);
}

// A purchase was refused for want of money.
inline void Refused() {
  SoundClips::Play(SoundClips::kRefuse);
  if (const std::function<void()>& note = RefusalNote()) note();
}

inline glm::vec4 PriceColor(int price) {
  return GameManager::Instance().state.wallet.CanAfford(price) ? kAffordable : kTooDear;
}

// Shows on a price label whether the money covers it: the label's own colour
// (kept in `own` on first use) while it does, kTooDear while it does not.
inline void TintPrice(engine::Text* label, int price, std::optional<glm::vec4>& own) {
  if (!label) return;
  if (!own) own = label->color;
  label->color = GameManager::Instance().state.wallet.CanAfford(price) ? *own : kTooDear;
}

}  // namespace Feedback
