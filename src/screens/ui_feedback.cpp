/*
 * Compares the shown money, the player's load and the levels with what the last frame left in its
 * fields, and turns the differences into HUD texts. OnStart installs two callbacks in Feedback, so
 * other code can raise a toast without knowing this component, and OnDestroy takes them out again.
 * ShowToast only sets the text, colour and age; OnUpdate does the ageing, fading and rising from
 * there. The hint line is empty in the top view, shows a running later hint unless the backpack is
 * full, and otherwise comes from HintFor.
 */
#include "screens/ui_feedback.h"

#include <algorithm>
#include <cstdlib>

#include "characters/player.h"
#include "core/feedback.h"
#include "core/game_manager.h"
#include "core/hints.h"
#include "core/sound_clips.h"
#include "economy/buy_prop_ui_ctr.h"
#include "economy/hiring.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure_group.h"
#include "economy/ui_slave_house.h"
#include "items/ui_display.h"
#include "level/depth_display.h"
#include "level/level1.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(UIFeedback);

namespace {

const glm::vec4 kGainColor{1.0f, 0.86f, 0.3f, 1.0f};
const glm::vec4 kLossColor{1.0f, 0.45f, 0.4f, 1.0f};
const glm::vec4 kFullColor{1.0f, 0.62f, 0.2f, 1.0f};
const glm::vec4 kNoteColor{1.0f, 0.9f, 0.45f, 1.0f};
constexpr float kNoteExtraSeconds = 3.0f;
constexpr float kToastRise = 40.0f;  // UI units over its life
constexpr float kPlateAlpha = 0.8f;  // of the toast's plate, while the toast is full

// The HUD that started last. The Feedback callbacks capture nothing and look it up here each time
// they run.
engine::Handle<UIFeedback>& Current() {
  static engine::Handle<UIFeedback> current;
  return current;
}

// Adds up the levels in the manager's list, inactive ones too, unlike DueHints, which skips those.
int DeliveredInLevels() {
  int total = 0;
  if (LevelManager* manager = LevelManager::instance.get())
    for (const auto& l : manager->levels)
      if (Level1* level = l.get())
        if (StructureGroup* group = level->structureGroup.get()) total += group->totalDeliveredNum;
  return total;
}

}  // namespace

void UIFeedback::Reflect(engine::TypeBuilder<UIFeedback>& t) {
  t.Field("moneyGain", &UIFeedback::moneyGain)
      .Field("blocksLeft", &UIFeedback::blocksLeft)
      .Field("hint", &UIFeedback::hint)
      .Field("toast", &UIFeedback::toast)
      .Field("toastPlate", &UIFeedback::toastPlate);
}

// The order of the tests matters: a full backpack wins in every world and after any delivery. In
// the first world with nothing delivered, 0 of 10 asks the player to dig and 3 of 10 to ride up. A
// capacity of 0, which OnUpdate passes when there is no player, never counts as full.
std::string UIFeedback::HintFor(int load, int capacity, int delivered, bool firstWorld) {
  if (capacity > 0 && load >= capacity) return "Backpack full! Go to the green pad";
  if (delivered > 0 || !firstWorld) return "";
  if (load <= 0) return "Walk into blocks to dig them";
  return "Ride up to the green pad";
}

// The bits are or-ed over the active levels, so one mine that qualifies is enough. Money here is
// the wallet's balance itself, not the shown amount the "+N" follows.
int UIFeedback::DueHints() {
  int due = 0;
  const int money = GameManager::Instance().state.wallet.Balance();
  LevelManager* manager = LevelManager::instance.get();
  if (!manager) return 0;
  for (const auto& l : manager->levels) {
    Level1* level = l.get();
    if (!level || !level->gameObject().activeInHierarchy()) continue;
    const int workers = static_cast<int>(level->Workers().size());
    if (engine::GameObject* h = level->slaveHouse.get())
      if (auto* house = h->GetComponent<SlaveHouse>()) {
        if (!house->buyState && house->price > 0 && money >= house->price) due |= Hints::kHouse;
        // The slot count is tested first, so a hire price is asked for only while a slot is free.
        if (house->buyState && workers < UISlaveHouse::kSlotCount &&
            money >= hiring::HousePrice(*level, workers))
          due |= Hints::kHire;
      }
    if (workers > 0) due |= Hints::kTopView;
    if (engine::GameObject* p = level->passageway.get(); p && p->activeInHierarchy())
      if (auto* pass = p->GetComponent<Passageway>())
        if (!pass->buyState && pass->price > 0 && money >= pass->price) due |= Hints::kPassage;
  }
  return due;
}

void UIFeedback::OnStart() {
  Current() = this;
  Feedback::RefusalNote() = [] {
    if (UIFeedback* f = Current().get()) f->ShowToast("NOT ENOUGH MONEY", Feedback::kTooDear);
  };
  Feedback::NoteSink() = [](const std::string& text) {
    if (UIFeedback* f = Current().get()) {
      f->ShowToast(text, kNoteColor);
      // Must follow ShowToast, which sets the age to 0. Counting from -3 to 1.6 keeps the note up
      // for 4.6 seconds; while the age is negative Fade leaves it full and the clamped rise keeps
      // it at its base height.
      f->toastAge = -kNoteExtraSeconds;  // a note stays up longer than a cue
    }
  };
  // Starting from the amount already shown keeps the first frame from announcing the whole balance
  // as a gain.
  lastMoney = UIDisplay::ShownMoney(GameManager::Instance().state.wallet.Balance());
  if (engine::Text* t = moneyGain.get()) t->SetText("");
  if (engine::Text* t = toast.get()) {
    t->SetText("");
    if (auto* rect = t->gameObject().GetComponent<engine::RectTransform>())
      toastBaseY = rect->anchoredPosition().y;
  }
}

void UIFeedback::OnDestroy() {
  // A HUD that started later has put its own callbacks in place; clearing them from here would
  // silence it.
  if (Current().get() == this) Feedback::RefusalNote() = nullptr, Feedback::NoteSink() = nullptr;
}

Player* UIFeedback::FindPlayer() {
  // The search by name runs only while the handle is empty, so a player who appears later is still
  // found.
  if (!player)
    if (engine::GameObject* p = engine::Find("Player")) player = p->GetComponent<Player>();
  return player.get();
}

void UIFeedback::ShowToast(const std::string& text, glm::vec4 color) {
  engine::Text* t = toast.get();
  if (!t) return;
  t->SetText(text);
  t->color = color;
  toastAge = 0.0f;
}

// Full for two thirds of its time, then fading out.
void UIFeedback::Fade(engine::Text* text, float age) {
  if (!text) return;
  const float fadeFrom = kShowSeconds * 2.0f / 3.0f;
  float alpha = 1.0f;
  if (age >= kShowSeconds) {
    alpha = 0.0f;
  } else if (age > fadeFrom) {
    // With 1.6 seconds in all, fading starts at about 1.07; at age 1.33 half the time left is gone
    // and alpha is 0.5.
    alpha = 1.0f - (age - fadeFrom) / (kShowSeconds - fadeFrom);
  }
  text->color.a = alpha;
}

void UIFeedback::OnUpdate() {
  // Real time: the cues read the same at any game speed and while paused.
  const float dt = engine::Time::unscaledDeltaTime();
  GameManager& gm = GameManager::Instance();

  // The counter's changes: gains as their coins land.
  const int money = UIDisplay::ShownMoney(gm.state.wallet.Balance());
  if (money != lastMoney) {
    // Widened before subtracting, since the difference of two ints may not fit in an int.
    const long long change = static_cast<long long>(money) - lastMoney;
    lastMoney = money;
    // Arrivals close together add up; a change of sign starts afresh.
    const bool sameWay = gainAge < kGainWindow && ((change > 0) == (gain > 0));
    // A gain of 5 followed within 0.6 seconds by 3 shows "+8"; a loss of 4 after that shows "-4".
    // Each change resets gainAge, so the window runs from the latest one.
    long long shown = (sameWay ? gain : 0) + change;
    shown = std::clamp<long long>(shown, -2147483647LL, 2147483647LL);
    gain = static_cast<int>(shown);
    gainAge = 0.0f;
    if (engine::Text* t = moneyGain.get()) {
      t->SetText((gain > 0 ? "+" : "-") + std::to_string(std::llabs(static_cast<long long>(gain))));
      t->color = gain > 0 ? kGainColor : kLossColor;
    }
  }
  gainAge += dt;
  // Runs after the colour is assigned above, because that assignment also overwrites alpha.
  Fade(moneyGain.get(), gainAge);
  toastAge += dt;
  Fade(toast.get(), toastAge);
  if (engine::Text* t = toast.get())
    if (auto* rect = t->gameObject().GetComponent<engine::RectTransform>()) {
      glm::vec2 p = rect->anchoredPosition();
      // Worked out from the base height each frame, not added up, so no error builds up: at age
      // 0.8 the toast is 20 units up.
      p.y = toastBaseY + kToastRise * std::clamp(toastAge / kShowSeconds, 0.0f, 1.0f);
      rect->SetAnchoredPosition(p);
      // The plate rises and fades with it.
      if (engine::Image* plate = toastPlate.get()) {
        // Without a text the plate is hidden, whatever alpha the toast has.
        plate->color.a = t->text.empty() ? 0.0f : kPlateAlpha * t->color.a;
        if (auto* pr = plate->gameObject().GetComponent<engine::RectTransform>())
          pr->SetAnchoredPosition(p);
      }
    }

  Player* p = FindPlayer();
  const int load = p ? p->curLoadCapacity : 0;
  const int capacity = p ? p->curAttribute.loadCapacity : 0;
  const bool full = p && capacity > 0 && load >= capacity;
  // Only the step from not full to full gives the cue, so staying full doesn't repeat it.
  if (full && !wasFull) {
    SoundClips::Play(SoundClips::kFull);
    ShowToast("BACKPACK FULL!", kFullColor);
  }
  wasFull = full;
  // What has become possible, once each, when nothing more pressing is said.
  laterAge += dt;
  if (laterShowing && laterAge >= kLaterSeconds) laterShowing = 0;
  if (!laterShowing && !full && !gm.topViewMode) {
    const int due = DueHints();
    for (Hints::Id id : Hints::kAll)
      if ((due & id) && !Hints::WasShown(id)) {
        // One hint at a time, in the order of kAll. The others stay unmarked and get their turn
        // once this one has run out, if they are still due.
        Hints::MarkShown(id);
        laterShowing = id;
        laterAge = 0.0f;
        break;
      }
  }
  if (engine::Text* t = hint.get()) {
    // The top view has its own panel to read.
    std::string text = gm.topViewMode ? ""
                       : laterShowing && !full
                           ? std::string(Hints::TextOf(static_cast<Hints::Id>(laterShowing)))
                           : HintFor(load, capacity, DeliveredInLevels(), gm.state.FirstWorld());
    if (t->text != text) t->SetText(std::move(text));
    // White even when full: the banner says it in orange, and orange
    // letters would melt into the orange blocks of the pit's floor.
    t->color = glm::vec4(1.0f);
  }
  if (engine::Text* t = blocksLeft.get()) {
    // Null without a player or an open level; the line is then emptied.
    Level1* here = p ? LevelManager::NearestOpen(p->transform().position()) : nullptr;
    std::string text = here && !gm.topViewMode ? BlocksLeftLine(BlocksLeft(*here)) : "";
    if (t->text != text) t->SetText(std::move(text));
  }
}

std::string UIFeedback::BlocksLeftLine(int blocks) {
  return blocks == 1 ? "1 BLOCK LEFT" : std::to_string(blocks) + " BLOCKS LEFT";
}
