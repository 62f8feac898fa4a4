// The worker hiring panel: its rows, prices, hiring and upgrading.
#include <gtest/gtest.h>

#include "economy/hiring.h"
#include "economy/slave_house_fixture.h"
#include "management/top_view_mode.h"

namespace {

using economy_test::EconomyScene;

engine::GameObject* AddWorker(Level1& level, int grade) {
  engine::GameObject* w = engine::Instantiate(GameManager::Instance().player.get());
  w->tag = "Worker";
  w->GetComponent<Player>()->Init(grade, &level);
  w->GetComponent<Player>()->GiveBrain();
  level.allSlave.emplace_back(w);
  return w;
}

// Opens the panel as the unlocked house does and lets it build its rows.
UISlaveHouse* Open(EconomyScene& scene, Level1& level) {
  SlaveHouse* house = EconomyScene::HouseOf(level);
  house->InIt(0, &level);
  house->OnOverlapBegin(*scene.playerCollider);
  scene.Frame();
  return scene.OpenPanel();
}

struct RowView {
  std::string button;
  std::string name;  // the empty slot's name, when shown
  int price;
  bool gradeShown;
};

RowView View(BuyPropUICtr& r) {
  return {r.buttonText->text, r.workerText->gameObject().activeSelf() ? r.workerText->text : "",
          r.setPrice, r.grade->gameObject().activeSelf()};
}

TEST(HiringPanel, RowsForTwoWorkersOfGradesOneAndThree) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  AddWorker(*level, 1);
  AddWorker(*level, 3);
  UISlaveHouse* panel = Open(scene, *level);
  ASSERT_NE(panel, nullptr);
  auto rows = EconomyScene::Rows(*panel);
  ASSERT_EQ(rows.size(), 4u);

  struct Expected {
    std::string button, name;
    int price;
    bool gradeShown;
  };
  // Upgrades: (1 + 0.25 g) x 50, truncated; hires: (1 + 0.5 x 2) x 100.
  const Expected want[] = {{"UPGRADE", "", 62, true},
                           {"UPGRADE", "", 87, true},
                           {"HIRE", "Worker 3", 200, false},
                           {"HIRE", "Worker 4", 200, false}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    RowView v = View(*rows[i]);
    EXPECT_EQ(rows[i]->slaveId, i);
    EXPECT_EQ(v.button, want[i].button);
    EXPECT_EQ(v.name, want[i].name);
    EXPECT_EQ(v.price, want[i].price);
    EXPECT_EQ(rows[i]->price->text, std::to_string(want[i].price));
    EXPECT_EQ(v.gradeShown, want[i].gradeShown);
  }
  // Grade, load capacity (11 + g) and speed (1.9 + 0.1 g), now and after one upgrade.
  EXPECT_EQ(rows[0]->curGrade->text, "1\n12\n2");
  EXPECT_EQ(rows[0]->nextGrade->text, "2\n13\n2.1");
  EXPECT_EQ(rows[1]->curGrade->text, "3\n14\n2.2");
  EXPECT_EQ(rows[1]->nextGrade->text, "4\n15\n2.3");
}

TEST(HiringPanel, PricesRiseWithWorkersAndGrades) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Uis/UISlaveHouse");
  ASSERT_NE(tmpl, nullptr);
  engine::GameObject* rowObj =
      engine::Instantiate(&tmpl->transform().Find("SlaveRow")->gameObject());
  ASSERT_NE(rowObj, nullptr);
  BuyPropUICtr* row = rowObj->GetComponent<BuyPropUICtr>();

  const int hire[] = {100, 150, 200};
  for (int workers = 0; workers < 3; ++workers) {
    SCOPED_TRACE(workers);
    row->SetData(3, 0, level);
    EXPECT_EQ(row->setPrice, hire[workers]);
    EXPECT_EQ(row->buttonText->text, "HIRE");
    AddWorker(*level, 1);
  }
  row->SetData(0, 2, level);
  EXPECT_EQ(row->setPrice, 75);
  EXPECT_EQ(row->buttonText->text, "UPGRADE");
}

// A grade or count no save may hold any more (a negative one) still never
// makes a purchase pay: both price tables stay at 0 or more.
TEST(HiringPanel, NoGradeOrCountGivesANegativePrice) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  for (int n : {INT32_MIN, -1000, -1, 0, INT32_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_GE(hiring::HouseUpgradePrice(*level, n), 0);
    EXPECT_GE(hiring::HousePrice(*level, n), 0);
    EXPECT_GE(hiring::TopViewUpgradePrice(*level, n), 0);
    EXPECT_GE(hiring::TopViewPrice(*level, n), 0);
  }
}

TEST(HiringPanel, HireOnTheThirdRowCreatesTheFirstWorker) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  UISlaveHouse* panel = Open(scene, *level);
  ASSERT_NE(panel, nullptr);
  auto rows = EconomyScene::Rows(*panel);
  ASSERT_EQ(rows[2]->setPrice, 100);

  EconomyScene::SetMoney(100);  // exactly the price
  rows[2]->ButtonEvent();
  EXPECT_EQ(EconomyScene::Money(), 0);
  EXPECT_EQ(rows[2]->slaveGrade, 1);
  // Carried out only when the bus delivers the request.
  EXPECT_TRUE(level->Workers().empty());
  EventManager::Instance().Update();

  ASSERT_EQ(level->Workers().size(), 1u);
  engine::GameObject* w = level->Workers()[0];
  EXPECT_EQ(w->name, "Worker");
  EXPECT_EQ(w->tag, "Worker");
  EXPECT_EQ(w->layer, 6);
  Player* p = w->GetComponent<Player>();
  EXPECT_TRUE(p->HasBrain());
  EXPECT_EQ(p->curState, EBehaviourState::MoveToLadder);
  EXPECT_EQ(p->curAttribute.CurGrade(), 1);
  EXPECT_EQ(p->Level(), level);
  const glm::vec3 above = level->slaveHouse->transform().position() + glm::vec3(0, 1.5f, 0);
  EXPECT_NEAR(glm::distance(w->transform().position(), above), 0.0f, 1e-4f);

  // Every row is refreshed: the pressed row now offers an upgrade at grade 1,
  // the others a hire priced for one worker.
  EXPECT_EQ(View(*rows[2]).button, "UPGRADE");
  EXPECT_EQ(rows[2]->setPrice, 62);
  EXPECT_EQ(rows[0]->setPrice, 150);
  EXPECT_EQ(rows[3]->setPrice, 150);

  // Its request names slot 2, and the level has only one worker: another hire.
  EconomyScene::SetMoney(62);
  rows[2]->ButtonEvent();
  EventManager::Instance().Update();
  ASSERT_EQ(level->Workers().size(), 2u);
  EXPECT_EQ(level->Workers()[0]->GetComponent<Player>()->curAttribute.CurGrade(), 1);
  EXPECT_EQ(level->Workers()[1]->GetComponent<Player>()->curAttribute.CurGrade(), 1);
}

TEST(HiringPanel, UpgradeRaisesTheWorkersGrade) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  engine::GameObject* w = AddWorker(*level, 2);
  UISlaveHouse* panel = Open(scene, *level);
  auto rows = EconomyScene::Rows(*panel);
  EconomyScene::SetMoney(1000);
  rows[0]->ButtonEvent();
  EXPECT_EQ(EconomyScene::Money(), 925);
  EventManager::Instance().Update();
  EXPECT_EQ(level->Workers().size(), 1u);
  Player* p = w->GetComponent<Player>();
  EXPECT_EQ(p->curAttribute.CurGrade(), 3);
  EXPECT_EQ(p->curAttribute.loadCapacity, 14);
  EXPECT_EQ(rows[0]->curGrade->text, "3\n14\n2.2");
  EXPECT_EQ(rows[0]->setPrice, 87);
}

// The highest grade is where upgrades stop: a save keeps no more, so the row
// neither offers nor charges for one.
TEST(HiringPanel, AWorkerAtTheTopGradeIsNotUpgradedNorCharged) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  engine::GameObject* w = AddWorker(*level, CurAttribute::kMaxGrade - 1);
  UISlaveHouse* panel = Open(scene, *level);
  EconomyScene::SetMoney(1 << 30);
  for (int press = 0; press < 3; ++press) {
    EconomyScene::Rows(*panel)[0]->ButtonEvent();
    EventManager::Instance().Update();
  }
  Player* p = w->GetComponent<Player>();
  EXPECT_EQ(p->curAttribute.CurGrade(), CurAttribute::kMaxGrade);
  EXPECT_EQ(EconomyScene::Money(),
            (1 << 30) - hiring::HouseUpgradePrice(*level, CurAttribute::kMaxGrade - 1));
  BuyPropUICtr* row = EconomyScene::Rows(*panel)[0];
  EXPECT_EQ(row->buttonText->text, "MAX");
  EXPECT_EQ(row->setPrice, 0);
}

TEST(HiringPanel, TooLittleMoneyDoesNothing) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  UISlaveHouse* panel = Open(scene, *level);
  auto rows = EconomyScene::Rows(*panel);
  EconomyScene::SetMoney(99);
  rows[0]->ButtonEvent();
  EXPECT_EQ(EconomyScene::Money(), 99);
  EXPECT_EQ(rows[0]->slaveGrade, 0);
  EXPECT_TRUE(EventManager::Instance().events.empty());
}

TEST(HiringPanel, KeepsThePlayerStillPopsOpenAndCloses) {
  EconomyScene scene;
  Level1* level = scene.AddLevels();
  scene.Frame();
  UISlaveHouse* panel = Open(scene, *level);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->transform().localScale(), glm::vec3(0.0f));
  scene.PushStick();
  ASSERT_NE(scene.joystick->GetDir(), glm::vec2(0.0f));
  scene.Frame();
  EXPECT_EQ(scene.joystick->GetDir(), glm::vec2(0.0f));
  scene.Frames(40);
  EXPECT_NEAR(panel->transform().localScale().x, 1.0f, 1e-4f);

  // Rebuilding the rows leaves four, whatever was there.
  panel->DisplayInIt();
  EXPECT_EQ(EconomyScene::Rows(*panel).size(), 4u);

  // A request still on the bus when the panel closes reaches nobody.
  EconomyScene::SetMoney(1000);
  EconomyScene::Rows(*panel)[0]->ButtonEvent();
  engine::Handle<engine::GameObject> handle(&panel->gameObject());
  panel->DestroyButton();
  EXPECT_TRUE(scene.Screens().empty());
  scene.Frame();  // the bus has no pump in this scene; the panel goes at the end of the frame
  EXPECT_FALSE(handle);
  EventManager::Instance().Update();
  EXPECT_TRUE(level->Workers().empty());
}

}  // namespace
