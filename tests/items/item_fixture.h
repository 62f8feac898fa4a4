// A small headless scene for item, backpack, coin effect and structure tests:
// characters with a backpack, items from the real templates, and the real coin
// effect object.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/player.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "items/prop.h"
#include "items/prop_stack.h"
#include "items/ui_display.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"
#include "support/scratch_folders.h"
#include "support/test_world.h"

namespace items_test {

struct Character {
  engine::GameObject* object = nullptr;
  Player* player = nullptr;
  PropStack* stack = nullptr;
  engine::Collider* collider = nullptr;
};

class ItemScene {
  // First, so that it outlives the world: whatever the scene saves (a
  // delivery, a purchase) goes to a folder of the test's own, never to the
  // player's.
  testing_support::ScratchSaveFolder saves_{"quarry-items"};

 public:
  ItemScene() {
    GameManager::ResetForTests();
    UiManager::ResetForTests();
  }
  ~ItemScene() {
    GameManager::ResetForTests();
    UiManager::ResetForTests();
  }

  testing_support::TestWorld& tw() { return tw_; }
  engine::World& world() { return tw_.world(); }
  void Frame() { tw_.Frame(); }
  void Frames(int n) { tw_.Frames(n); }
  float dt() const { return tw_.dt(); }

  // A character with a capsule mover and a backpack of W x L slots per layer.
  // Its Player component is switched off: tests drive the fields it owns, and
  // the engine still finds it as the character of its stack and colliders.
  Character MakeCharacter(const std::string& name = "Player", const std::string& tag = "Player",
                          int capacity = 50, glm::vec3 at = {0, 0, 0}, int width = 2,
                          int length = 2) {
    Character c;
    c.object = world().CreateObject(name);
    c.object->tag = tag;
    c.object->transform().SetPosition(at);
    c.player = c.object->AddComponent<Player>();
    c.player->SetEnabled(false);
    if (tag == "Worker") c.player->GiveBrain();
    c.player->curAttribute.loadCapacity = capacity;
    auto* mover = c.object->AddComponent<engine::CharacterMover>();
    mover->radius = 0.3f;
    mover->height = 1.6f;
    mover->center = {0, 0.8f, 0};
    c.collider = mover;
    engine::GameObject* back = world().CreateObject("Backpack", &c.object->transform());
    back->transform().SetLocalPosition({0, 1.2f, -0.4f});
    c.stack = back->AddComponent<PropStack>();
    c.stack->stackWidth = width;
    c.stack->stackLength = length;
    c.stack->stackGap = 0.3f;
    return c;
  }

  // A clone of the item template of `type`, switched to `state`.
  Prop* MakeProp(EPropType type, glm::vec3 at, EPropState state = EPropState::InFreedom) {
    engine::GameObject* tmpl = engine::Resources::LoadTemplate(PropTemplatePath(type));
    EXPECT_NE(tmpl, nullptr) << PropTemplatePath(type);
    if (!tmpl) return nullptr;
    engine::GameObject* item = world().Instantiate(tmpl);
    item->transform().SetPosition(at);
    auto* prop = item->GetComponent<Prop>();
    prop->StateSwitch(state);
    return prop;
  }

  // The coin effect from its real prefab, named "UIDisplay" as items expect.
  UIDisplay* MakeDisplay() {
    engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Uis/UIDisplay");
    EXPECT_NE(tmpl, nullptr);
    if (!tmpl) return nullptr;
    engine::GameObject* obj = world().Instantiate(tmpl);
    obj->name = "UIDisplay";
    return obj->GetComponent<UIDisplay>();
  }

  // Picks `prop` up into `c`'s backpack as a touch would.
  void Touch(Prop& prop, Character& c) { prop.OnContact(*c.collider); }

  // Puts `n` items into `c`'s backpack and lets them land.
  void Fill(Character& c, int n, EPropType type = EPropType::Stone) {
    std::vector<Prop*> made;
    for (int i = 0; i < n; ++i) made.push_back(MakeProp(type, c.object->transform().position()));
    Frame();
    for (Prop* p : made) Touch(*p, c);
    Frames(FramesFor(0.3f));
  }

  // Whole frames for `seconds` of game time.
  int FramesFor(float seconds) const { return static_cast<int>(seconds / tw_.dt() + 0.5f); }

  static int Money() { return GameManager::Instance().state.wallet.Balance(); }
  static void SetMoney(int money) { GameManager::Instance().state.wallet.Reset(money); }

 private:
  testing_support::TestWorld tw_;
};

}  // namespace items_test
