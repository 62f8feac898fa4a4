// Opens a screen through the screen loader, from a button (`Open`) or when
// the object starts (`openOnStart`). Panels that close themselves through
// the loader need to have been opened by it.
#pragma once

#include <string>

#include "platform/scene/scene.h"

class ScreenOpener : public engine::Component {
 public:
  std::string uiName;
  bool openOnStart = false;

  static void Reflect(engine::TypeBuilder<ScreenOpener>& t) {
    t.Field("uiName", &ScreenOpener::uiName).Field("openOnStart", &ScreenOpener::openOnStart);
    t.Method("Open", &ScreenOpener::Open);
  }
  void Open() { TryOpen(); }
  // False when the loader refuses (no template, already on top, no UI root).
  bool TryOpen();
  void OnStart() override;
};
