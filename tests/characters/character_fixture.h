// Shared by the character tests: a level with the joystick, characters cloned
// from the template as the spawners make them, and a one-segment ladder column.
#pragma once

#include <gtest/gtest.h>

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "level/level_fixture.h"
#include "level/worker_spawn.h"
#include "transport/ladders.h"

namespace character_test {

using level_test::LevelScene;

// A level with the joystick, and the character template cloned as the
// player or as a worker (as the spawners do).
struct Scene {
  LevelScene s;
  Level1* level;
  UIJoystick* stick;
  Scene() {
    level = s.MakeLevel();
    level->transform().SetPosition({50, 0, 50});  // its blocks well away from the characters
    stick = level->uiJoystick->GetComponent<UIJoystick>();
    stick->type = JoystickType::Normal;
  }
  Player* Spawn(bool worker, glm::vec3 at = {0, 0, -3}, int grade = 1) {
    engine::GameObject* o = engine::Instantiate(GameManager::Instance().player.get());
    o->transform().SetPosition(at);
    if (worker) {
      o->tag = "Worker";
      o->name = "Worker";
      o->layer = kWorkerLayer;
    }
    Player* p = o->GetComponent<Player>();
    p->Init(grade, level);
    if (worker) p->GiveBrain();
    return p;
  }
  // Holds the stick at a UI offset from its base's centre.
  void Hold(glm::vec2 ui) {
    engine::Canvas* canvas = s.uiRoot()->GetComponent<engine::Canvas>();
    engine::RectTransform* base = stick->background.get();
    glm::vec3 c = base->transform().position();
    engine::PointerEventData e;
    e.position = glm::vec2(c) + ui * canvas->scaleFactor();
    e.pressPosition = glm::vec2(c);
    if (!stick->InDrag()) stick->OnBeginDrag(e);
    stick->OnDrag(e);
  }
  void Release() {
    engine::PointerEventData e;
    stick->OnEndDrag(e);
  }
};

// A one-segment ladder column with its seven children, around the origin.
inline Ladders* MakeColumn(LevelScene& s) {
  engine::GameObject* column = s.world().CreateObject("Ladders");
  engine::GameObject* seg = s.world().CreateObject("Ladder", &column->transform());
  const char* tags[] = {"EnterPointDown", "ExitPointDown", "EnterPointUp", "ExitPointUp"};
  for (const char* tag : tags) {
    engine::GameObject* v = s.world().CreateObject(tag, &seg->transform());
    v->tag = tag;
    v->AddComponent<engine::BoxCollider>()->isTrigger = true;
  }
  const glm::vec3 points[] = {{0, 0.5f, 0}, {0, 2, 1}, {0, -1, -1}};
  for (glm::vec3 at : points)
    s.world().CreateObject("Point", &seg->transform())->transform().SetPosition(at);
  Ladder* l = seg->AddComponent<Ladder>();
  Ladders* c = column->AddComponent<Ladders>();
  c->ladders = {l};
  c->firstLadder = l;
  c->lastLadder = l;
  return c;
}

inline engine::Collider& Volume(Ladders* c, int i) {
  return *c->firstLadder->transform().GetChild(i)->gameObject().GetComponent<engine::Collider>();
}

}  // namespace character_test
