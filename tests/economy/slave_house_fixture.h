// A small headless scene for the worker house, the hiring panel and the
// passageway: a UI root with the joystick first, the coin effect, a main
// camera, one or two levels holding the real worker house and passageway
// prefabs, and the player. Overlap hooks are called directly, one call per
// physics step, as the physics would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "economy/buy_prop_ui_ctr.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/ui_slave_house.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "platform/files/files.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/ui/ui.h"
#include "saves/game_cfg_mgr.h"
#include "support/game_services.h"
#include "support/test_world.h"

namespace economy_test {

inline void ResetServices() {
  testing_support::ResetGameServices();
}

// A level root with its worker house and passageway; `next` names the root
// of the level behind the passageway (a root of the scene), or nothing.
inline engine::Json LevelJson(const std::string& name, int id, float x, const std::string& next,
                              bool active = true) {
  engine::Json passage = {
      {"prefab", "Prefabs/Economy/Passageway"}, {"name", "Passageway"}, {"position", {6, 0, 0}}};
  engine::Json passComp = {{"type", "Passageway"}, {"price", 30}};
  if (!next.empty()) passComp["nextLevel"] = "/" + next;
  passage["components"] = engine::Json::array({passComp});
  return {{"name", name},
          {"active", active},
          {"position", {x, 0, 0}},
          {"components",
           {{{"type", "Level1"},
             {"id", id},
             {"slaveHouse", "SlaveHouse"},
             {"passageway", "Passageway"},
             {"slaveHouseUnlockPrice", 100},
             {"workerPrice", 100},
             {"workerPriceRateIncreasement", 0.5},
             {"upgradePrice", 50},
             {"upgradePriceRateIncreasement", 0.25}}}},
          {"children",
           {{{"prefab", "Prefabs/Economy/SlaveHouse"},
             {"name", "SlaveHouse"},
             {"position", {-4, 0, 2}}},
            passage}}};
}

class EconomyScene {
 public:
  EconomyScene() {
    ResetServices();
    previousData_ = engine::Files::persistentDataPath();
    data_ = ::testing::TempDir() + "quarry-economy-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    engine::Files::SetPersistentDataPath(data_);
    engine::Physics::SetGravity({0, -9.81f, 0});
    GameManager::Instance().player = engine::Resources::LoadTemplate("Prefabs/Player/Player");

    uiRoot = world().CreateObject("UICanvas");
    uiRoot->AddComponent<engine::Canvas>();
    joystick = world()
                   .Instantiate(engine::Resources::LoadTemplate("Prefabs/Uis/UIJoystick"),
                                &uiRoot->transform())
                   ->GetComponent<UIJoystick>();
    levelRoot = world().CreateObject("Level");
    UiManager::Instance().InIt(uiRoot, levelRoot);

    engine::GameObject* display =
        world().Instantiate(engine::Resources::LoadTemplate("Prefabs/Uis/UIDisplay"));
    display->name = "UIDisplay";
    coinEffect = display->GetComponent<UIDisplay>();

    engine::GameObject* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 8, -10});
    cam->transform().LookAt({0, 0, 0});

    player = world().CreateObject("Player");
    player->tag = "Player";
    player->transform().SetPosition({-4, 1, 0});
    playerCharacter = player->AddComponent<Player>();
    playerCharacter->SetEnabled(false);
    auto* mover = player->AddComponent<engine::CharacterMover>();
    mover->radius = 0.3f;
    mover->height = 1.6f;
    playerCollider = mover;

    engine::GameObject* stranger = world().CreateObject("Worker");
    stranger->tag = "Worker";
    workerCollider = stranger->AddComponent<engine::SphereCollider>();
  }
  ~EconomyScene() {
    ResetServices();
    engine::Files::SetPersistentDataPath(previousData_);
    std::filesystem::remove_all(data_);
  }

  engine::World& world() { return tw_.world(); }
  void Frame() { tw_.Frame(); }
  void Frames(int n) { tw_.Frames(n); }
  float dt() const { return tw_.dt(); }
  static int Money() { return GameManager::Instance().state.wallet.Balance(); }
  static void SetMoney(int money) { GameManager::Instance().state.wallet.Reset(money); }

  // A chain of `count` levels "Mine1", "Mine2", ..., each behind the
  // previous one's passageway; all but the first start inactive. Returns the
  // first.
  Level1* AddLevels(int count = 1) {
    for (int i = count; i >= 1; --i) {
      const std::string next = i < count ? "Mine" + std::to_string(i + 1) : "";
      world().SpawnFromJson(
          LevelJson("Mine" + std::to_string(i), i, 40.0f * (i - 1), next, i == 1));
    }
    return LevelNamed("Mine1");
  }
  Level1* LevelNamed(const std::string& name) {
    engine::GameObject* obj = world().FindPath(name);
    return obj ? obj->GetComponent<Level1>() : nullptr;
  }
  static SlaveHouse* HouseOf(Level1& l) { return l.slaveHouse->GetComponent<SlaveHouse>(); }
  static Passageway* PassageOf(Level1& l) { return l.passageway->GetComponent<Passageway>(); }

  // Holds the joystick off centre, as a finger dragging it would.
  void PushStick() {
    engine::PointerEventData e;
    engine::RectTransform* base = joystick->background.get();
    e.position = glm::vec2(base->transform().position());
    e.pressPosition = e.position;
    joystick->OnBeginDrag(e);  // the base comes to the finger
    e.position = glm::vec2(base->transform().position()) + glm::vec2(80, 0);
    joystick->OnDrag(e);
  }
  void ReleaseStick() {
    engine::PointerEventData e;
    joystick->OnEndDrag(e);
  }

  // One payment attempt per physics step until the price stops moving for a
  // while; the instalments in the order they were taken.
  template <class Site>
  std::vector<int> PayAll(Site& site, engine::Collider& who) {
    std::vector<int> steps;
    int idle = 0;
    while (idle < 50 && steps.size() < 1000) {
      const int before = site.price;
      site.OnOverlapStay(who);
      if (site.price != before) {
        steps.push_back(before - site.price);
        idle = 0;
      } else {
        ++idle;
      }
    }
    return steps;
  }

  std::vector<std::string> Screens() {
    std::vector<std::string> names;
    for (auto& h : UiManager::Instance().GetUIList())
      if (h) names.push_back(h->name);
    return names;
  }
  UISlaveHouse* OpenPanel() {
    auto& list = UiManager::Instance().GetUIList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (*it)
        if (auto* p = (*it)->GetComponent<UISlaveHouse>()) return p;
    return nullptr;
  }
  static std::vector<BuyPropUICtr*> Rows(UISlaveHouse& panel) {
    std::vector<BuyPropUICtr*> rows;
    for (engine::Transform* c : panel.slaveViewport->transform().children())
      if (!c->gameObject().destroyPending())
        if (auto* r = c->gameObject().GetComponent<BuyPropUICtr>()) rows.push_back(r);
    return rows;
  }

  engine::GameObject* uiRoot = nullptr;
  engine::GameObject* levelRoot = nullptr;
  UIJoystick* joystick = nullptr;
  UIDisplay* coinEffect = nullptr;
  engine::GameObject* player = nullptr;
  Player* playerCharacter = nullptr;
  engine::Collider* playerCollider = nullptr;
  engine::Collider* workerCollider = nullptr;

 private:
  testing_support::TestWorld tw_;
  std::string data_, previousData_;
};

}  // namespace economy_test
