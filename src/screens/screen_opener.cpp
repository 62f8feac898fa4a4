/*
 * Loads the screen named by uiName through UiManager, on start or on request.
 */
#include "screens/screen_opener.h"

#include "core/ui_manager.h"

QUARRY_COMPONENT(ScreenOpener);

bool ScreenOpener::TryOpen() {
  return UiManager::Instance().Load(uiName, nullptr);
}

void ScreenOpener::OnStart() {
  if (openOnStart) TryOpen();
}
