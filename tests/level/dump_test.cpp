/*
 * Checks the state dump of levels and of the player by building a small scene, stepping frames and
 * comparing JSON values. The level tests read a whole collected dump or call DumpLevel on one
 * level, then dig and deepen the pit to see which values follow. Changes to the scene show only
 * after the frames that process them, so each expectation depends on the frames run before it.
 */
#include <gtest/gtest.h>

#include "level/level_dump.h"
#include "level/level_fixture.h"
#include "platform/debug/state_dump.h"

namespace {

using level_test::Children;
using level_test::LevelScene;

TEST(LevelDump, ListsTheLevelsInChainOrderWithTheirPit) {
  LevelScene s;
  Level1* first = s.MakeLevel(1);
  Level1* second = s.MakeLevel(2, false);
  engine::GameObject* mgr = s.world().CreateObject("Levels");
  // This list sets the order of the dumped array, so levels[0] is the level with id 1.
  mgr->AddComponent<LevelManager>()->levels = {first, second};
  s.MakePlayerTag({9, 0, 9});
  s.Frame();

  engine::Json dump = engine::StateDump::Collect();
  ASSERT_TRUE(dump.contains("levels"));
  const engine::Json& levels = dump["levels"];
  ASSERT_EQ(levels.size(), 2u);
  const engine::Json& a = levels[0];
  EXPECT_EQ(a["id"], 1);
  EXPECT_EQ(a["active"], true);
  EXPECT_EQ(a["curMineralLayerCount"], 0);
  EXPECT_EQ(a["blocksLeft"], 4);
  EXPECT_EQ(a["freeItems"], 0);
  // The pit's y is the top of the current layer: its centre at 0 plus half of a block's 0.25
  // height gives 0.125.
  EXPECT_EQ(engine::JsonVec3(a["pit"]), glm::vec3(0, 0.125f, 0));
  EXPECT_EQ(engine::JsonVec2(a["pitSize"]), glm::vec2(2, 2));
  EXPECT_EQ(levels[1]["id"], 2);
  EXPECT_EQ(levels[1]["active"], false);
  EXPECT_TRUE(levels[1]["pit"].is_null());

  // One block dug: one block fewer, its items free; the pit's extent stays.
  Mineral* m = Children(first->curMineralLayer.get())[0]->GetComponent<Mineral>();
  // Read before the frame, because the dug block and its list are gone afterwards.
  const int buried = int(m->propInDirt.size());
  m->isDug = true;
  s.Frame();
  engine::Json later = DumpLevel(*first);
  EXPECT_EQ(later["blocksLeft"], 3);
  EXPECT_EQ(later["freeItems"], buried);
  EXPECT_EQ(engine::JsonVec2(later["pitSize"]), glm::vec2(2, 2));

  // Deepened: the pit's top is one layer lower.
  for (engine::GameObject* b : Children(first->curMineralLayer.get())) engine::Destroy(b);
  // The first frame removes the destroyed blocks; the second finds the layer empty and deepens.
  s.Frames(2);
  engine::Json deeper = DumpLevel(*first);
  EXPECT_EQ(deeper["curMineralLayerCount"], 1);
  // The new current layer is centred at -0.25, and half a block above that is -0.125.
  EXPECT_FLOAT_EQ(engine::JsonVec3(deeper["pit"]).y, -0.125f);
}

TEST(LevelDump, RegisteredFieldsAddTheirKeysToEveryLevel) {
  LevelScene s;
  Level1* a = s.MakeLevel(4);
  Level1* b = s.MakeLevel(7);
  s.Frame();
  RegisterLevelDumpField("testTwiceId",
                         [](Level1& l, engine::Json& e) { e["testTwiceId"] = 2 * l.id; });
  // Registering a name again replaces its writer.
  RegisterLevelDumpField("testTwiceId",
                         [](Level1& l, engine::Json& e) { e["testTwiceId"] = 3 * l.id; });
  std::vector<Level1*> order = LevelsInChainOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], a);
  EXPECT_EQ(order[1], b);
  // Three times the id, 3 * 4 = 12; the replaced writer would have given 8.
  EXPECT_EQ(DumpLevel(*a)["testTwiceId"], 12);
  EXPECT_EQ(DumpLevel(*b)["testTwiceId"], 21);
  // A null writer removes the field, so its key is absent from later dumps.
  RegisterLevelDumpField("testTwiceId", nullptr);
  EXPECT_FALSE(DumpLevel(*a).contains("testTwiceId"));
}

TEST(PlayerDump, ShowsThePlayersStateByName) {
  LevelScene s;
  Level1* l = s.MakeLevel();
  EXPECT_TRUE(engine::StateDump::Collect()["player"].is_null());
  engine::GameObject* o = engine::Instantiate(GameManager::Instance().player.get());
  o->transform().SetPosition({1, 2, 3});
  Player* p = o->GetComponent<Player>();
  p->Init(2, l);
  s.Frame();
  // Set after the frame, so no update of the character can change these values before the dump.
  p->curState = EBehaviourState::LadderDown;
  p->curLoadCapacity = 4;
  engine::Json d = engine::StateDump::Collect()["player"];
  EXPECT_EQ(engine::JsonVec3(d["position"]), glm::vec3(1, 2, 3));
  EXPECT_EQ(d["curState"], "LadderDown");
  EXPECT_EQ(d["curLoadCapacity"], 4);
  EXPECT_EQ(d["loadCapacity"], 60);  // the player's 50 and one grade's 10
  EXPECT_EQ(d["curGrade"], 2);
}

}  // namespace
