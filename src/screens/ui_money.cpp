/*
 * Shows the wallet's balance as UIDisplay::ShownMoney gives it, the same figure UIFeedback
 * compares for its gains.
 */
#include "screens/ui_money.h"

#include <string>

#include "core/game_manager.h"
#include "items/ui_display.h"

QUARRY_COMPONENT(UIMoney);

void UIMoney::OnFixedUpdate() {
  if (engine::Text* text = moneyText.get())
    text->SetText(
        std::to_string(UIDisplay::ShownMoney(GameManager::Instance().state.wallet.Balance())));
}
