/*
 * Rewrites the text on the first update and when the money changed; without a Text it tries again
 * next frame.
 */
#include "items/money_label.h"

#include <string>

#include "core/game_manager.h"
#include "platform/ui/ui.h"

QUARRY_COMPONENT(MoneyLabel);

void MoneyLabel::OnUpdate() {
  const int money = GameManager::Instance().money;
  if (!first_ && money == shown_) return;
  auto* text = GetComponent<engine::Text>();
  if (!text) return;
  text->SetText(std::to_string(money));
  shown_ = money;
  first_ = false;
}
