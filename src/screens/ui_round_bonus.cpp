/*
 * Polls the round on each update and rewrites its object's text just when the number differs from
 * shownRound, which starts at -1 so the first update sets the text.
 */
#include "screens/ui_round_bonus.h"

#include "core/game_manager.h"
#include "platform/ui/ui.h"

QUARRY_COMPONENT(UIRoundBonus);

void UIRoundBonus::Reflect(engine::TypeBuilder<UIRoundBonus>&) {}

std::string UIRoundBonus::TextFor(int round) {
  if (round <= 1) return "";
  return "ROUND " + std::to_string(round) + "  INCOME " + GameState::IncomeBonusText(round);
}

void UIRoundBonus::OnUpdate() {
  const int round = GameManager::Instance().state.round;
  if (round == shownRound) return;
  shownRound = round;
  if (auto* text = gameObject().GetComponent<engine::Text>()) text->SetText(TextFor(round));
}
