// Gathering a level's saved state: what each member is taken from.
#include <gtest/gtest.h>

#include "characters/player.h"
#include "core/fixture.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure_group.h"
#include "level/level1.h"
#include "saves/game_cfg.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Handle;

// A level with just the fields the gathering reads.
struct FixtureGroup : engine::Component {
  int totalDeliveredNum = 0;
};
struct FixturePriced : engine::Component {
  int price = 0;
};
struct FixtureWorker : engine::Component {
  CurAttribute curAttribute;
};
// Gather takes the level as a template argument, so this struct shares no base with Level1; its
// member names must match the ones Gather reads. A default-constructed one has empty handles, no
// workers and a zero layer count, which the empty-level check relies on.
struct FixtureLevel {
  Handle<FixtureGroup> structureGroup;
  Handle<GameObject> slaveHouse;
  std::vector<Handle<GameObject>> allSlave;
  int curMineralLayerCount = 0;
  Handle<GameObject> passageway;
};

// The first two arguments are the priced components of the house and the passageway, one fixture
// type serving for both; the third is the component that holds a worker's grade.
LevelSaveDate GatherFixture(const FixtureLevel& level) {
  return LevelSaveDate::Gather<FixturePriced, FixturePriced, FixtureWorker>(level);
}

class LevelSaveDateTest : public core_testing::CoreTest {
 protected:
  // The grade goes through SetCurGrade on the worker's own curAttribute, the value later expected
  // in allSlaveDate. The object is created in the test's world, and the caller has to add it to
  // allSlave itself.
  GameObject* Worker(int grade, glm::vec3 at) {
    GameObject* w = world->CreateObject("Worker");
    w->transform().SetPosition(at);
    w->AddComponent<FixtureWorker>()->curAttribute.SetCurGrade(grade);
    return w;
  }
  testing_support::TestWorld world;
};

TEST_F(LevelSaveDateTest, WorkersAreSavedWithTheirGradesAtTheWorkerHouse) {
  FixtureLevel level;
  GameObject* group = world->CreateObject("Group");
  level.structureGroup = group->AddComponent<FixtureGroup>();
  level.structureGroup->totalDeliveredNum = 57;
  GameObject* house = world->CreateObject("SlaveHouse");
  house->transform().SetPosition({4.0f, 0.5f, -3.0f});
  house->AddComponent<FixturePriced>()->price = 320;
  GameObject* pass = world->CreateObject("Passageway");
  pass->AddComponent<FixturePriced>()->price = 5000;
  level.slaveHouse = house;
  level.passageway = pass;
  level.curMineralLayerCount = 6;
  // The workers stand at x 10, 40 and 20 with z 7, all away from the house, so a saved position
  // taken from a worker would show up. The unsorted grades also pin the saved order to the list
  // order.
  for (int grade : {1, 4, 2}) level.allSlave.emplace_back(Worker(grade, {grade * 10.0f, 0, 7}));

  const LevelSaveDate d = GatherFixture(level);
  EXPECT_EQ(d.buildingDate, (std::vector<int>{57}));
  EXPECT_EQ(d.slaveHouseDate, 320);
  EXPECT_EQ(d.allSlaveDate, (std::vector<int>{1, 4, 2}));
  ASSERT_EQ(d.allSlavePosition.size(), 3u);
  // Each worker gets the house position raised by 1.5: y 0.5 becomes 2.0, while x and z stay as
  // they are.
  for (glm::vec3 p : d.allSlavePosition) EXPECT_EQ(p, glm::vec3(4.0f, 2.0f, -3.0f));
  EXPECT_EQ(d.curMineralLayerCount, 6);
  EXPECT_EQ(d.nextLevelMoney, 5000);
}

TEST_F(LevelSaveDateTest, PaidHouseAndPassagewayAndMissingPartsSaveZero) {
  FixtureLevel level;
  GameObject* house = world->CreateObject("SlaveHouse");
  house->AddComponent<FixturePriced>()->price = 0;
  GameObject* pass = world->CreateObject("Passageway");
  pass->AddComponent<FixturePriced>()->price = 0;
  level.slaveHouse = house;
  level.passageway = pass;
  // The two grades differ so that the expected {2} shows which worker was kept.
  GameObject* gone = Worker(3, {});
  level.allSlave = {Handle<GameObject>(gone), Handle<GameObject>(Worker(2, {}))};
  engine::Destroy(gone);
  // The frame runs after Destroy and before gathering, while allSlave still has two entries, so
  // Gather has to skip the dead handle. Grades and positions both shrink to one, which keeps the
  // two lists paired by index.
  world.Frame();

  const LevelSaveDate d = GatherFixture(level);
  EXPECT_EQ(d.slaveHouseDate, 0);
  EXPECT_EQ(d.nextLevelMoney, 0);
  EXPECT_EQ(d.buildingDate, (std::vector<int>{0})) << "always exactly one element";
  EXPECT_EQ(d.allSlaveDate, (std::vector<int>{2})) << "a worker that is gone is left out";
  EXPECT_EQ(d.allSlavePosition.size(), 1u);

  // With no house at all the saved price is 0, the same as for a house whose price is 0, so the
  // saved number alone does not tell the two apart.
  const LevelSaveDate none = GatherFixture(FixtureLevel{});
  EXPECT_EQ(none.buildingDate, (std::vector<int>{0}));
  EXPECT_EQ(none.slaveHouseDate, 0);
  EXPECT_TRUE(none.allSlaveDate.empty());
}

TEST_F(LevelSaveDateTest, GatheredFromTheLevelController) {
  GameManager::Instance().uiJoystickSwitch = false;  // no joystick to build here
  GameObject* root = world->CreateObject("Level1");
  auto* level = root->AddComponent<Level1>();
  GameObject* group = world->CreateObject("StructureGroup", &root->transform());
  level->structureGroup = group->AddComponent<StructureGroup>();
  level->structureGroup->totalDeliveredNum = 12;
  GameObject* house = world->CreateObject("SlaveHouse", &root->transform());
  house->transform().SetPosition({-2.0f, 0.0f, 5.0f});
  house->AddComponent<SlaveHouse>()->price = 150;
  GameObject* pass = world->CreateObject("Passageway", &root->transform());
  pass->AddComponent<Passageway>()->price = 800;
  level->slaveHouse = house;
  level->passageway = pass;
  level->curMineralLayerCount = 3;
  for (int grade : {2, 5}) {
    GameObject* w = world->CreateObject("Worker", &root->transform());
    w->AddComponent<Player>()->curAttribute.SetCurGrade(grade);
    level->allSlave.emplace_back(w);
  }

  // This constructor takes a real Level1 and must agree with Gather on the real component types.
  // No frame has run since the fields were assigned, so it reads exactly the values set above.
  const LevelSaveDate d(*level);
  EXPECT_EQ(d.buildingDate, (std::vector<int>{12}));
  EXPECT_EQ(d.slaveHouseDate, 150);
  EXPECT_EQ(d.allSlaveDate, (std::vector<int>{2, 5}));
  // One entry per worker, both at the house: y 0 plus 1.5 gives 1.5. The workers were never given
  // a position of their own.
  EXPECT_EQ(d.allSlavePosition, (std::vector<glm::vec3>{{-2.0f, 1.5f, 5.0f}, {-2.0f, 1.5f, 5.0f}}));
  EXPECT_EQ(d.curMineralLayerCount, 3);
  EXPECT_EQ(d.nextLevelMoney, 800);
}

}  // namespace
