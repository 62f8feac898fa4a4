/*
 * Runs a timed transition by scaling an image. Each load event restarts one timer, and the frame
 * update grows the image towards full size, then shrinks it and hides it. Creation starts the
 * first run directly, and the start hook moves that run straight to the shrinking part.
 */
#include "persistence/ui_black.h"

#include "core/game_manager.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "saves/save_notice.h"

QUARRY_COMPONENT(UIBlack);

namespace {
constexpr float kFullRadius = 30.0f;
}  // namespace

void UIBlack::Reflect(engine::TypeBuilder<UIBlack>& t) {
  t.Field("radius", &UIBlack::radius);
}

void UIBlack::OnCreate() {
  EventManager::Instance().AddListener(EEventType::LoadEvent,
                                       EventListener(this, &UIBlack::LoadEvent));
  // Beside the black image, under the UI root: the player hears of saves
  // that fail.
  if (engine::Transform* root = transform().parent())
    if (gameObject().world().FindComponents<SaveNotice>().empty())
      SaveNotice::Create(root->gameObject());
  // The game's first load is made as the scene starts.
  LoadEvent(nullptr);
}

void UIBlack::OnStart() {
  isInterlude = true;
  // Replaces the time OnCreate has just set. Exactly at the threshold, the first transition skips
  // the growing part and shrinks for about 0.5 s, until -3.0.
  interludeTime = -2.5f;
}

void UIBlack::OnDestroy() {
  EventManager::Instance().DeleteListener(EEventType::LoadEvent,
                                          EventListener(this, &UIBlack::LoadEvent));
}

void UIBlack::OnUpdate() {
  if (!isInterlude) return;
  interludeTime -= engine::Time::deltaTime();
  if (interludeTime < -2.5f) {
    // A share per frame, not per second: 30 becomes 22.5, then 16.9. The timer, not the radius,
    // ends the transition.
    radius += (0.0f - radius) * 0.25f;
    if (interludeTime < -3.0f) {
      SetImageShown(false);
      isInterlude = false;
    }
  } else {
    radius += (kFullRadius - radius) * 0.2f;
  }
  transform().SetLocalScale(glm::vec3(radius));
}

void UIBlack::SetImageShown(bool on) {
  if (auto* image = gameObject().GetComponent<engine::Image>()) image->SetEnabled(on);
}

void UIBlack::LoadEvent(const EventDate::Event*) {
  isInterlude = true;
  interludeTime = GameManager::Instance().tuning.interludeTime;
  SetImageShown(true);
}
