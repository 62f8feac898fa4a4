// The one character, steered by the player's control or by a worker's brain.
#include <gtest/gtest.h>

#include <string>

#include "characters/character_fixture.h"
#include "drives/player_control.h"
#include "drives/worker_brain.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"

namespace {

using character_test::Scene;

// One frame steered toward a ground direction: the player by the stick, a
// worker by its brain toward the block it chose (with the stick held the
// other way, which a worker does not follow). Either way the character
// steps its own speed's worth along that way, turns its body to it and
// walks.
TEST(CharacterDrive, TheStickAndABrainWalkTheCharacterAlike) {
  for (bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "brain" : "stick");
    Scene sc;
    Player* c = sc.Spawn(worker, {50, 0.5f, 40});
    if (worker) c->curState = EBehaviourState::Mining;
    sc.s.Frame();  // set-up; the brain picks a block
    glm::vec3 way;
    if (worker) {
      ASSERT_NE(WorkerBrain::Of(*c), nullptr);
      const engine::GameObject* block = WorkerBrain::Of(*c)->DestinationMineral();
      ASSERT_NE(block, nullptr);
      way = glm::normalize(block->transform().position() - c->transform().position());
      sc.Hold({-40, 0});
    } else {
      ASSERT_NE(PlayerControl::Of(*c), nullptr);
      way = {0.6f, 0, 0.8f};
      sc.Hold({30, 40});
    }
    const glm::vec3 before = c->transform().position();
    sc.s.Frame();
    const glm::vec3 moved = c->transform().position() - before;
    const float step = c->curAttribute.curMoveSpeed * sc.s.tw().dt();
    EXPECT_NEAR(moved.x, way.x * step, 1e-4f);
    EXPECT_NEAR(moved.z, way.z * step, 1e-4f);
    const glm::vec3 ground = glm::normalize(glm::vec3(way.x, 0, way.z));
    const glm::vec3 facing = c->Body()->forward();
    EXPECT_NEAR(facing.x, ground.x, 1e-4f);
    EXPECT_NEAR(facing.z, ground.z, 1e-4f);
    EXPECT_EQ(c->animator->currentStateName(), "Walk");
  }
}

// Prefab data naming the component "Player" with "isAI": true is a worker:
// its brain steers it (the agent heads for the way down), it wears the
// worker's body and colour and keeps its grade's speed, not the miner's
// own. The copy the game hires from gets a brain of its own; the shipped
// kind of data, without the field, stays the player.
TEST(CharacterDrive, PrefabDataNamingPlayerWithIsAILoadsAWorkerWithABrain) {
  Scene sc;
  std::string data = level_test::kCharacterJson;
  const std::string type = R"({"type": "Player",)";
  ASSERT_NE(data.find(type), std::string::npos);
  data.replace(data.find(type), type.size(), R"({"type": "Player", "isAI": true,)");
  sc.s.WriteAsset("Prefabs/Player/Hired.json", data);

  engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Player/Hired");
  ASSERT_NE(tmpl, nullptr);
  Player* read = tmpl->GetComponent<Player>();
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->HasBrain());
  EXPECT_FALSE(read->IsPlayer());

  engine::GameObject* o = engine::Instantiate(tmpl);
  o->transform().SetPosition({0, 1, -3});
  Player* w = o->GetComponent<Player>();
  w->Init(1, sc.level);
  ASSERT_NE(WorkerBrain::Of(*w), nullptr);
  EXPECT_EQ(PlayerControl::Of(*w), nullptr);
  EXPECT_NE(WorkerBrain::Of(*w), WorkerBrain::Of(*read));
  sc.s.Frame();
  EXPECT_TRUE(w->IsSwitched());
  EXPECT_EQ(w->Skin()->materials()[0]->color(), w->workerColor);
  EXPECT_FLOAT_EQ(w->curAttribute.curMoveSpeed, 2.0f);
  ASSERT_TRUE(w->agent);
  EXPECT_TRUE(w->agent->enabled());

  Player* p = sc.Spawn(false);
  EXPECT_TRUE(p->IsPlayer());
  EXPECT_EQ(WorkerBrain::Of(*p), nullptr);
  EXPECT_NE(PlayerControl::Of(*p), nullptr);
}

}  // namespace
