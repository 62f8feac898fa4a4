#include <gtest/gtest.h>

#include "level/mineral.h"
#include "management_fixture.h"

namespace management_test {
namespace {

glm::vec3 PositionOf(const std::string& path, engine::World& world) {
  return world.FindPath(path)->transform().position();
}

void ExpectAt(const TutorialArrow& arrow, glm::vec3 p) {
  const glm::vec3 a = arrow.transform().position();
  EXPECT_NEAR(a.x, p.x, 1e-4f);
  EXPECT_NEAR(a.y, p.y, 1e-4f);
  EXPECT_NEAR(a.z, p.z, 1e-4f);
}

TEST(TutorialArrow, GuidesToTheElevatorUntilTenItemsAreCarried) {
  ManagementScene s;
  const glm::vec3 entrance = PositionOf("Mine1/Elevator/Entrance", s.world());
  const glm::vec3 first = PositionOf("Mine1/Structures/First/Area", s.world());
  ExpectAt(*s.arrow, entrance);

  s.player->curLoadCapacity = 9;
  s.Frame();
  ExpectAt(*s.arrow, entrance);
  s.player->curLoadCapacity = 10;
  s.Frame();
  ExpectAt(*s.arrow, first);
  EXPECT_FALSE(s.arrow->player);
  // The first phase is over for good.
  s.player->curLoadCapacity = 0;
  s.Frames(3);
  ExpectAt(*s.arrow, first);
}

TEST(TutorialArrow, AnythingDeliveredEndsTheFirstPhase) {
  ManagementScene s;
  s.group->totalDeliveredNum = 1;
  s.Frame();
  ExpectAt(*s.arrow, PositionOf("Mine1/Structures/First/Area", s.world()));
}

TEST(TutorialArrow, WithoutAPlayerItFollowsTheGroupFromStructureToStructure) {
  ManagementScene s(/*withArrowPlayer=*/false);
  ExpectAt(*s.arrow, PositionOf("Mine1/Structures/First/Area", s.world()));
  s.group->currentStructure->isFinished = true;
  s.Frames(2);
  ASSERT_EQ(s.group->currentStructure->gameObject().name, "Second");
  ExpectAt(*s.arrow, PositionOf("Mine1/Structures/Second/Area", s.world()));
}

// Once the money would pay off the locked worker house the arrow shows the
// way there, and back to the structure when that is no longer so.
TEST(TutorialArrow, PointsAtTheWorkerHouseWhileTheMoneyWouldPayItOff) {
  ManagementScene s(/*withArrowPlayer=*/false);
  const glm::vec3 area = PositionOf("Mine1/Structures/First/Area", s.world());
  const glm::vec3 house = s.house->transform().position();
  s.house->price = 300;
  struct Step {
    int money, price;
    bool atHouse;
  };
  for (const Step& st : {Step{299, 300, false}, Step{300, 300, true}, Step{5000, 300, true},
                         Step{0, 300, false}, Step{400, 300, true}, Step{400, 0, false}}) {
    ManagementScene::SetMoney(st.money);
    s.house->price = st.price;
    s.Frame();
    SCOPED_TRACE(st.money);
    ExpectAt(*s.arrow, st.atHouse ? house : area);
  }
}

// With a few blocks left in the layer, a miner down in the pit is shown the
// nearest of them; up on the rim, or with more blocks left, the way to the
// structure as before.
TEST(TutorialArrow, ShowsAMinerInThePitTheLastFewBlocks) {
  ManagementScene s;
  s.player->curLoadCapacity = 10;  // past the first phase
  s.Frame();
  const glm::vec3 area = PositionOf("Mine1/Structures/First/Area", s.world());
  if (!s.level->curMineralLayer) s.level->LevelInItFrom(nullptr, true);
  engine::GameObject* layer = s.level->curMineralLayer.get();
  ASSERT_NE(layer, nullptr);
  std::vector<engine::Handle<Mineral>> blocks;
  for (engine::Transform* b : layer->transform().children())
    blocks.emplace_back(b->gameObject().GetComponent<Mineral>());
  ASSERT_GT(blocks.size(), 12u);
  const glm::vec3 inPit{0.0f, -0.6f, -2.0f};
  // Blocks left over, counting from the far end of the list; the nearest of
  // them to the miner is where the arrow should be.
  auto leave = [&](size_t n) {
    for (size_t i = 0; i + n < blocks.size(); ++i)
      if (Mineral* m = blocks[i].get()) m->isDug = true;
  };
  auto nearest = [&]() {
    glm::vec3 best{1e9f};
    for (const auto& h : blocks) {
      const Mineral* m = h.get();
      if (!m || m->isDug) continue;
      const glm::vec3 p = m->transform().position();
      if (glm::length(glm::vec2(p.x - inPit.x, p.z - inPit.z)) <
          glm::length(glm::vec2(best.x - inPit.x, best.z - inPit.z)))
        best = p;
    }
    return best;
  };
  s.playerObject->transform().SetPosition(inPit);
  leave(9);
  s.Frame();
  ExpectAt(*s.arrow, area);  // nine left: not yet
  leave(8);
  s.Frame();
  ExpectAt(*s.arrow, nearest());
  leave(3);
  s.Frame();
  ExpectAt(*s.arrow, nearest());
  s.playerObject->transform().SetPosition({0.0f, 1.0f, -3.0f});
  s.Frame();
  ExpectAt(*s.arrow, area);  // climbed out
}

TEST(TutorialArrow, OneBobTakesFourAndAHalfSeconds) {
  ManagementScene s;
  engine::Transform* model = s.arrow->transform().GetChild(0);
  const float rest = model->localPosition().y;
  // The model was set bobbing on the first frame; the rise takes 3 s, the
  // fall 1.5 s, and then the next cycle rises again.
  s.Run(3.0f);
  EXPECT_NEAR(model->localPosition().y, rest + 0.5f, 0.02f);
  s.Run(1.5f);
  EXPECT_NEAR(model->localPosition().y, rest, 0.02f);
  s.Run(1.0f);
  EXPECT_GT(model->localPosition().y, rest + 0.1f);
  s.Run(3.5f);
  EXPECT_NEAR(model->localPosition().y, rest, 0.02f);
}

}  // namespace
}  // namespace management_test
