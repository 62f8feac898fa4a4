// The black image over the game view. Every load plays the transition: the
// image shows at once, then shrinks away and is hidden. The load itself is
// the save's (GameSave), on the same bus event.
#pragma once

#include "core/event_manager.h"
#include "platform/scene/scene.h"

class UIBlack : public engine::Component {
 public:
  // With the save, which loads on creation.
  static constexpr int kExecutionOrder = 100;

  float radius = 30.0f;

 private:
  float interludeTime = 0.0f;
  bool isInterlude = false;

 public:
  static void Reflect(engine::TypeBuilder<UIBlack>& t);

  // Plays the transition; may be called with no event (nullptr).
  void LoadEvent(const EventDate::Event* evt);

  float InterludeTime() const { return interludeTime; }
  bool IsInterlude() const { return isInterlude; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void SetImageShown(bool on);
};
