#include <gtest/gtest.h>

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
    ManagementScene::Money() = st.money;
    s.house->price = st.price;
    s.Frame();
    SCOPED_TRACE(st.money);
    ExpectAt(*s.arrow, st.atHouse ? house : area);
  }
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
