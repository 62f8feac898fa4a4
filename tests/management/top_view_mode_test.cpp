/*
 * Checks the top-down management view: hiring and upgrading workers, the labels and state of its
 * buttons, its two cameras, following, dragging, tapping, and entering and leaving. Each test
 * builds its own ManagementScene, sets the money and workers it needs, and then either calls the
 * view's methods directly or clicks buttons and feeds pointer input. Pointer input takes effect in
 * the frame that follows it, so a frame runs between a press and its checks. Several tests switch
 * a worker's Player component off, so that its own behaviour does not change the state or place
 * the test has set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "management_fixture.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/tween/tween.h"

namespace management_test {
namespace {

// Reads the rotation back as angles, so the leaving test can compare the camera's pitch and yaw
// with 35 and 0 degrees.
glm::vec3 Euler(const engine::Transform& t) {
  return engine::EulerFromQuat(t.rotation());
}

TEST(TopViewMode, HireChargesTheAdditivePriceAndFollowsTheNewWorker) {
  ManagementScene s;
  // workerPrice 1000, +500 a worker: 1000 + 1500 + 2000.
  ManagementScene::SetMoney(4500);
  const int expected[] = {1000, 1500, 2000};
  for (int i = 0; i < 3; ++i) {
    // The balance is taken anew for each purchase, so every charge is checked on its own and not
    // just the sum of the three.
    const int before = ManagementScene::Money();
    s.view->BuyWorker();
    // An ASSERT, because back() below must not run on an empty list when the purchase failed.
    ASSERT_EQ(static_cast<int>(s.Workers().size()), i + 1);
    EXPECT_EQ(before - ManagementScene::Money(), expected[i]) << "worker " << i;
    Player* w = s.Workers().back();
    EXPECT_TRUE(w->HasBrain());
    EXPECT_EQ(w->curAttribute.CurGrade(), 1);
    EXPECT_EQ(w->gameObject().layer, 6);
    EXPECT_EQ(w->gameObject().tag, "Worker");
    // A hire also selects the new worker and starts following it; the index is its place in
    // Workers().
    EXPECT_EQ(s.view->selectedWorker.get(), w);
    EXPECT_TRUE(s.view->isfollow);
    EXPECT_EQ(s.view->curSelectedWorkerIndex, i);
    // Measured from the worker house; the height of 1.5 is checked, while x and z are left open.
    const glm::vec3 d = w->transform().position() - s.house->transform().position();
    EXPECT_NEAR(d.y, 1.5f, 1e-4f);
    EXPECT_NE(w->transform().Find("WorkerSpawn(Clone)"), nullptr);
  }
  EXPECT_EQ(ManagementScene::Money(), 0);  // exactly the price is enough
  // The panel already quotes the fourth worker: 1000 + 3 x 500 = 2500.
  EXPECT_EQ(s.TextAt("Hire/Price")->text, "2500");

  s.view->BuyWorker();  // too little money: only the panel refreshes
  EXPECT_EQ(s.Workers().size(), 3u);
  EXPECT_EQ(ManagementScene::Money(), 0);
}

TEST(TopViewMode, NothingIsBoughtBeforeTheWorkerHouseIsUnlocked) {
  ManagementScene s;
  // Hired before the lock is set, so the level-up call below has a worker it could upgrade.
  s.Hire(1);
  // A price above zero means the house is still locked. The money would cover both a second worker
  // (1500) and the upgrade from grade 1 (1100), so the lock alone holds them back.
  s.house->price = 10;
  ManagementScene::SetMoney(100000);
  s.view->BuyWorker();
  s.view->WorkerLevelUpButton();
  EXPECT_EQ(s.Workers().size(), 1u);
  EXPECT_EQ(s.Workers()[0]->curAttribute.CurGrade(), 1);
  EXPECT_EQ(ManagementScene::Money(), 100000);
}

TEST(TopViewMode, TheHireButtonClosesAtTheWorkerLimit) {
  ManagementScene s;
  struct Case {
    int workers;
    bool interactable;
    const char* label;
  };
  const Case cases[] = {
      {0, true, "Workers: 0/5\nHire a worker"},
      {4, true, "Workers: 4/5\nHire a worker"},
      {5, false, "Workers: 5/5\nAll hired"},
  };
  for (const Case& c : cases) {
    // The cases go upward and just the difference is hired: 0, then 4, then 1 more. A case with
    // fewer workers than the one before would ask for a negative number.
    s.Hire(c.workers - static_cast<int>(s.Workers().size()));
    s.view->ButtonUpdate();
    SCOPED_TRACE(c.workers);
    EXPECT_EQ(s.ButtonAt("Hire")->interactable, c.interactable);
    EXPECT_EQ(s.TextAt("Hire/WorkerNum")->text, c.label);
    EXPECT_EQ(s.TextAt("Hire/Price")->gameObject().activeSelf(), c.interactable);
  }
  // The bound button does nothing at the limit, and hires below it.
  s.Enter();
  // Plenty of money, so the refused click can only be due to the limit.
  ManagementScene::SetMoney(100000);
  s.ButtonAt("Hire")->Click();
  EXPECT_EQ(s.Workers().size(), 5u);
  EXPECT_EQ(ManagementScene::Money(), 100000);
  // Losing one of the five opens the button again. The frame lets the destruction go through
  // before ButtonUpdate counts the workers.
  engine::Destroy(&s.Workers()[4]->gameObject());
  s.Frame();
  s.view->ButtonUpdate();
  s.ButtonAt("Hire")->Click();
  EXPECT_EQ(s.Workers().size(), 5u);
  EXPECT_EQ(ManagementScene::Money(), 100000 - 3000);  // 1000 + 4 x 500
}

TEST(TopViewMode, LevelUpChargesFromTheGradeAndShowsTheNewGrade) {
  ManagementScene s;
  s.Hire(1);
  s.Enter();
  Player* w = s.Workers()[0];
  w->SetEnabled(false);
  w->curAttribute.SetCurGrade(3);
  s.view->ButtonUpdate();
  EXPECT_EQ(s.TextAt("LevelUp/Price")->text, "1300");  // 1000 + 3 x 100

  // One coin short of 1300: neither the grade nor the money may change.
  ManagementScene::SetMoney(1299);
  s.view->WorkerLevelUpButton();
  EXPECT_EQ(w->curAttribute.CurGrade(), 3);
  EXPECT_EQ(ManagementScene::Money(), 1299);

  ManagementScene::SetMoney(1300);
  // Goes through the button instead of calling the method, which also covers the binding made on
  // entry.
  s.ButtonAt("LevelUp")->Click();
  EXPECT_EQ(w->curAttribute.CurGrade(), 4);
  EXPECT_EQ(ManagementScene::Money(), 0);
  EXPECT_NE(w->transform().Find("WorkerLevelUp(Clone)"), nullptr);
  // Compared with WorkerInfo first and then with the literal text, since the first check alone
  // would pass even if that function printed wrong numbers.
  EXPECT_EQ(s.TextAt("LevelUp/WorkerInfo")->text, TopViewMode::WorkerInfo(*w));
  // 11 + 4 load, 1.9 + 0.4 speed.
  EXPECT_EQ(s.TextAt("LevelUp/WorkerInfo")->text,
            "Level:         4\nSpeed:        2.3\nStrength:  15");
  // The price follows the new grade at once: 1000 + 4 x 100.
  EXPECT_EQ(s.TextAt("LevelUp/Price")->text, "1400");
}

TEST(TopViewMode, LevelUpStopsAtTheTopGradeWithoutCharging) {
  ManagementScene s;
  s.Hire(1);
  s.Enter();
  Player* w = s.Workers()[0];
  w->SetEnabled(false);
  w->curAttribute.SetCurGrade(CurAttribute::kMaxGrade);
  s.view->ButtonUpdate();
  // At the top grade there is no next price, so its text is hidden.
  EXPECT_FALSE(s.TextAt("LevelUp/Price")->gameObject().activeSelf());
  // 1073741824 coins, which still fits a 32-bit int, so a lack of money is not what stops the
  // upgrade.
  ManagementScene::SetMoney(1 << 30);
  s.ButtonAt("LevelUp")->Click();
  EXPECT_EQ(w->curAttribute.CurGrade(), CurAttribute::kMaxGrade);
  EXPECT_EQ(ManagementScene::Money(), 1 << 30);
}

// Entered from the second mine, the view frames, hires into and leaves by
// that mine, not the one it showed last.
TEST(TopViewMode, TheViewManagesTheMineThePlayerIsIn) {
  ManagementScene s;
  engine::Json second = LevelJson();
  second["name"] = "Mine2";
  second["position"] = {40, 0, 0};
  Level1* mine2 = s.world().SpawnFromJson(second)->GetComponent<Level1>();
  // Price 0 unlocks this mine's worker house; with a locked one no worker could be hired there
  // later in the test.
  mine2->slaveHouse->GetComponent<SlaveHouse>()->price = 0;
  auto* manager = s.world().CreateObject("Levels")->AddComponent<LevelManager>();
  manager->levels = {s.level, mine2};
  s.Frame();

  s.Enter();  // from the first mine: it shows that one
  EXPECT_EQ(s.view->curLevel.get(), s.level);
  s.view->ExitTopViewMode();
  s.Run(0.7f);
  // Beside the second mine, whose origin is at (40, 0, 0), so the next entry has to pick that one.
  s.playerObject->transform().SetPosition({41, 1, -3});
  s.Enter();
  EXPECT_EQ(s.view->curLevel.get(), mine2);
  // Projecting the mine onto the screen shows what the camera frames: an x of half the screen
  // width means it is centred on this mine.
  const glm::vec3 pit = s.camera->WorldToScreenPoint(mine2->transform().position());
  EXPECT_NEAR(pit.x / float(engine::Screen::width()), 0.5f, 1e-3f);
  s.Hire(1);
  EXPECT_EQ(mine2->Workers().size(), 1u);
  EXPECT_TRUE(s.level->Workers().empty());
  s.view->ExitTopViewMode();
  const glm::vec3 back = s.playerObject->transform().position();
  const glm::vec3 house = mine2->slaveHouse->transform().position();
  // Distance on the ground plane, with the height left out. The player is put back near the second
  // mine's worker house, not the first one's.
  EXPECT_LT(glm::length(glm::vec2(back.x - house.x, back.z - house.z)), 5.0f);
}

TEST(TopViewMode, WithoutASelectionTheLevelUpButtonIsClosed) {
  ManagementScene s;
  s.view->ButtonUpdate();
  EXPECT_FALSE(s.ButtonAt("LevelUp")->interactable);
  EXPECT_FALSE(s.TextAt("LevelUp/Price")->gameObject().activeSelf());
  EXPECT_EQ(s.TextAt("LevelUp/WorkerInfo")->text, "Hire a worker first");
  // Enough money for an upgrade, so the missing selection is what keeps the balance unchanged.
  ManagementScene::SetMoney(100000);
  s.view->WorkerLevelUpButton();
  EXPECT_EQ(ManagementScene::Money(), 100000);
}

TEST(TopViewMode, CameraSwitchMovesTheMainTagBetweenTheCameras) {
  ManagementScene s;
  ASSERT_EQ(s.view->PitCamera(), s.pitCamera);
  EXPECT_EQ(engine::Camera::main(), s.camera);
  // The first call goes to the pit camera and the second one back. The enabled flag and the tag
  // have to move together, or Camera::main() would name a camera that is switched off.
  s.view->CameraSwitch();
  EXPECT_TRUE(s.pitCamera->enabled());
  EXPECT_FALSE(s.camera->enabled());
  EXPECT_EQ(s.pitCamera->gameObject().tag, "MainCamera");
  EXPECT_EQ(s.camera->gameObject().tag, "Untagged");
  EXPECT_EQ(engine::Camera::main(), s.pitCamera);
  s.view->CameraSwitch();
  EXPECT_EQ(engine::Camera::main(), s.camera);
  EXPECT_FALSE(s.pitCamera->enabled());
  EXPECT_EQ(s.pitCamera->gameObject().tag, "Untagged");
}

TEST(TopViewMode, ALevelWithoutAPitCameraKeepsTheMainCamera) {
  ManagementScene s;
  engine::Destroy(&s.pitCamera->gameObject());
  s.Frame();
  // With no pit camera to switch to, the call must leave the main camera on, or nothing would be
  // drawing.
  s.view->CameraSwitch();
  EXPECT_EQ(engine::Camera::main(), s.camera);
  EXPECT_TRUE(s.camera->enabled());
}

TEST(TopViewMode, FollowingUsesThePitCameraOnlyWhileTheWorkerIsDown) {
  ManagementScene s;
  s.Hire(1);
  Player* w = s.Workers()[0];
  w->SetEnabled(false);  // hold its state and place
  w->transform().SetPosition({10, 1, 10});
  // Following may move the camera in x and z but has to keep this height.
  const float y = s.MainCam().position().y;
  // Set by hand because the test does not enter the view, and where the worker appears on screen
  // depends on this angle.
  s.MainCam().SetEulerAngles(s.view->TopViewAngle());

  struct Case {
    EBehaviourState state;
    bool pit;
  };
  const Case cases[] = {
      {EBehaviourState::Mining, true},          {EBehaviourState::MoveToLadder, false},
      {EBehaviourState::LadderDown, true},      {EBehaviourState::LadderUp, false},
      {EBehaviourState::MoveToBuilding, false}, {EBehaviourState::Building, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EBehaviourStateName(c.state));
    // Every case starts from the same spot. A position left over from the case before would hide a
    // move that did not happen.
    s.MainCam().SetPosition({0, y, 0});
    w->curState = c.state;
    s.view->WorkerCameraFollow();
    EXPECT_EQ(s.pitCamera->enabled(), c.pit);
    EXPECT_EQ(engine::Camera::main(), c.pit ? s.pitCamera : s.camera);
    const glm::vec3 p = s.MainCam().position();
    EXPECT_NEAR(p.y, y, 1e-4f);
    if (c.pit) {
      EXPECT_NEAR(p.x, 0.0f, 1e-4f);  // the pit camera shows it; the main one stays
      EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    } else {
      // The worker shows across the middle, in the open screen above the panel.
      const glm::vec3 at = s.camera->WorldToScreenPoint(w->transform().position());
      // The camera looks down at a slant and so stands back from the worker; checking the
      // projected point avoids working out that offset here.
      EXPECT_NEAR(at.x / float(engine::Screen::width()), 0.5f, 1e-3f);
      EXPECT_NEAR(at.y / float(engine::Screen::height()), TopViewMode::kFrameScreenY, 1e-3f);
    }
  }
}

TEST(TopViewMode, SwitchButtonWrapsAndStartsFollowingOnTheRightCamera) {
  ManagementScene s;
  s.Hire(3);
  for (Player* w : s.Workers()) w->SetEnabled(false);
  // The last worker hired is the selected one, so the first switch has to wrap from 2 to 0.
  ASSERT_EQ(s.view->curSelectedWorkerIndex, 2);
  s.view->WorkerSwitchButton();
  EXPECT_EQ(s.view->curSelectedWorkerIndex, 0);
  EXPECT_EQ(s.view->selectedWorker.get(), s.Workers()[0]);
  s.view->WorkerSwitchButton();
  EXPECT_EQ(s.view->curSelectedWorkerIndex, 1);

  // Not following: the switch starts following the selected worker where it is.
  s.view->isfollow = false;
  // A mining worker is down in the pit, so resuming must pick the pit camera. The index stays at
  // 1, because the button does not advance when it has to start following first.
  s.Workers()[1]->curState = EBehaviourState::Mining;
  s.view->WorkerSwitchButton();
  EXPECT_TRUE(s.view->isfollow);
  EXPECT_EQ(s.view->curSelectedWorkerIndex, 1);
  EXPECT_TRUE(s.pitCamera->enabled());
  // The same path again with a worker above ground: the pit camera left on by the step before must
  // be switched off.
  s.view->isfollow = false;
  s.Workers()[1]->curState = EBehaviourState::MoveToBuilding;
  s.view->WorkerSwitchButton();
  EXPECT_FALSE(s.pitCamera->enabled());
  EXPECT_EQ(engine::Camera::main(), s.camera);
}

TEST(TopViewMode, TheFollowedWorkerIsOutlined) {
  ManagementScene s;
  s.Hire(3);
  // The middle worker, so an outline that went to the first or the last one would be noticed.
  s.view->curSelectedWorkerIndex = 1;
  s.view->isfollow = true;
  s.view->ButtonUpdate();
  for (int i = 0; i < 3; ++i) {
    auto* skin =
        s.Workers()[i]->gameObject().GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    ASSERT_NE(skin, nullptr);
    for (auto& m : skin->materials()) {
      // The followed worker gets a white outline of width 10, the others a black one of width 3,
      // on each material of the skin.
      EXPECT_EQ(m->GetFloat("_OutlineWidth"), i == 1 ? 10.0f : 3.0f) << i;
      EXPECT_EQ(m->GetColor("_OutlineColor"), i == 1 ? glm::vec4(1) : glm::vec4(0, 0, 0, 1)) << i;
    }
  }
  // The selected index is still 1 afterwards, yet its outline must go back to 3: the highlight
  // depends on following, not on selection alone.
  s.view->CancelFollow();
  s.view->ButtonUpdate();
  for (Player* w : s.Workers()) {
    auto* skin = w->gameObject().GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    for (auto& m : skin->materials()) EXPECT_EQ(m->GetFloat("_OutlineWidth"), 3.0f);
  }
}

TEST(TopViewMode, EnteringAndLeavingSwapThePlayerAndThePanel) {
  ManagementScene s;
  EXPECT_EQ(s.Panel(), nullptr);
  // The camera sits where its follow component holds it.
  s.playerObject->transform().SetPosition({5, 1, 5});
  s.MainCam().SetPosition(glm::vec3(5, 1, 5) + s.follow->StartVector());
  // The entry is a request through a static flag. The view picks it up in the next frame and
  // clears it, so one request enters once.
  TopViewMode::setTopViewMode = true;
  s.Frame();
  EXPECT_FALSE(TopViewMode::setTopViewMode);
  EXPECT_TRUE(s.view->TopViewModeEnabled());
  EXPECT_TRUE(GameManager::Instance().topViewMode);
  EXPECT_FALSE(s.view->isfollow);
  EXPECT_FALSE(s.playerObject->activeSelf());
  EXPECT_FALSE(s.follow->enabled());
  EXPECT_NE(s.Panel(), nullptr);
  // The view's third child is its entry button, which is hidden while the mode is on.
  EXPECT_FALSE(s.view->transform().GetChild(2)->gameObject().activeSelf());
  // The camera travels to its place over time, so its position and angle are read after the move
  // has ended.
  s.Run(0.7f);
  const glm::vec3 p = s.MainCam().position();
  EXPECT_NEAR(p.y, 13.0f, 1e-3f);
  // The pit shows across the middle, in the open screen above the panel.
  const glm::vec3 pit = s.camera->WorldToScreenPoint(s.level->transform().position());
  EXPECT_NEAR(pit.x / float(engine::Screen::width()), 0.5f, 1e-3f);
  EXPECT_NEAR(pit.y / float(engine::Screen::height()), TopViewMode::kFrameScreenY, 1e-3f);
  const glm::vec3 f = s.MainCam().forward();
  EXPECT_NEAR(f.x, 0.5f, 1e-3f);  // pitched 45 down, turned 45 toward +x
  // Pitching 45 down gives y = -sin 45 = -0.7071 and leaves 0.7071 level; turning 45 splits that
  // into 0.5 along x and 0.5 along z.
  EXPECT_NEAR(f.y, -0.7071f, 1e-3f);
  EXPECT_NEAR(f.z, 0.5f, 1e-3f);

  s.view->CameraSwitch();  // leaving from the pit camera hands back the main one
  s.view->ExitTopViewMode();
  EXPECT_FALSE(s.view->TopViewModeEnabled());
  EXPECT_FALSE(GameManager::Instance().topViewMode);
  EXPECT_EQ(engine::Camera::main(), s.camera);
  EXPECT_TRUE(s.playerObject->activeSelf());
  EXPECT_TRUE(s.follow->enabled());
  EXPECT_EQ(s.Panel(), nullptr);
  // The player comes back at (0, 1, -3) from the worker house, not at (5, 1, 5) where it stood on
  // entry.
  const glm::vec3 back = s.playerObject->transform().position() - s.house->transform().position();
  EXPECT_NEAR(back.x, 0.0f, 1e-4f);
  EXPECT_NEAR(back.y, 1.0f, 1e-4f);
  EXPECT_NEAR(back.z, -3.0f, 1e-4f);
  s.Run(0.7f);
  EXPECT_NEAR(Euler(s.MainCam()).x, 35.0f, 0.05f);
  EXPECT_NEAR(Euler(s.MainCam()).y, 0.0f, 0.05f);
}

TEST(TopViewMode, DraggingPansAtTheViewHeightInsideTheBounds) {
  ManagementScene s;
  s.Enter();
  // The bounds reach back to where the view framed the pit on entry.
  const float minZ = std::min(-5.0f, s.view->FramingPosition(s.level->transform().position()).z);
  // Makes sure the framing really lies behind -5, so that the widened bound is the one under test.
  ASSERT_LT(minZ, -5.0f);
  engine::Input::FeedPointerDown({500, 900});
  s.Frame();
  // Drag a long way to the left: the camera moves to its own right (toward
  // +x and -z when turned 45 degrees), the height is pinned and x, z are
  // held inside the bounds.
  glm::vec2 at{500, 900};
  // 200 steps of 40 pixels are far more than the bounds allow. They are checked after each frame,
  // so an overshoot put right later would still fail.
  for (int i = 0; i < 200; ++i) {
    at += glm::vec2(-40, 0);
    engine::Input::FeedPointerMove(at);
    s.Frame();
    const glm::vec3 p = s.MainCam().position();
    ASSERT_NEAR(p.y, 13.0f, 1e-3f);
    ASSERT_GE(p.x, -15.0f);
    ASSERT_LE(p.x, 35.0f);
    ASSERT_GE(p.z, minZ);
    ASSERT_LE(p.z, 35.0f);
  }
  const glm::vec3 p = s.MainCam().position();
  // The drag pushes toward +x and -z at once, so the camera ends in that corner.
  EXPECT_FLOAT_EQ(p.x, 35.0f);
  EXPECT_FLOAT_EQ(p.z, minZ);
  engine::Input::FeedPointerUp(at);
  s.Frame();
}

TEST(TopViewMode, TapsPickAndDropTheFollowedWorker) {
  ManagementScene s;
  s.Hire(2);
  for (Player* w : s.Workers()) w->SetEnabled(false);
  s.Enter();
  s.Workers()[0]->transform().SetPosition({10, 1, 10});  // followed inside the bounds
  s.view->selectedWorker = s.Workers()[0];
  s.view->curSelectedWorkerIndex = 0;
  s.view->isfollow = true;

  // A press on the ground while following stops following and arms the
  // picker where the ray met the ground.
  engine::GameObject* ground = s.world().CreateObject("Ground");
  // One unit thick and centred at -0.5, so the top of the ground lies at height 0.
  ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
  ground->transform().SetPosition({0, -0.5f, 0});
  // The collider has just been moved; physics has to take over its new place before the press
  // casts its ray.
  engine::Physics::SyncTransforms();
  engine::Input::FeedPointerDown({270, 480});
  s.Frame();
  EXPECT_FALSE(s.view->isfollow);
  auto* picker = s.view->selectCollider->GetComponent<engine::Collider>();
  EXPECT_TRUE(picker->enabled());
  // On the ray of the press, from the camera as it was then.
  const engine::Ray ray = s.camera->ScreenPointToRay(glm::vec2(270, 480));
  const glm::vec3 at = s.view->selectCollider->transform().position();
  const glm::vec3 off = at - ray.origin;
  // Taking away the part of the offset along the ray leaves the distance from it, which must be
  // nearly zero. The next check puts the point in front of the camera, not behind it.
  EXPECT_LT(glm::length(off - ray.direction * glm::dot(off, ray.direction)), 1e-3f);
  EXPECT_GT(glm::dot(off, ray.direction), 1.0f);
  EXPECT_LT(
      glm::length(glm::vec3(s.view->selectCollider->transform().forward() - s.MainCam().forward())),
      1e-4f);
  engine::Input::FeedPointerUp({270, 480});
  s.Frame();
  // The picker is armed just while the press lasts.
  EXPECT_FALSE(picker->enabled());

  // The picker meeting a worker selects and follows it; the player is ignored.
  auto* select = s.view->selectCollider->GetComponent<SelectCollider>();
  engine::Collider* playerBody = s.playerObject->AddComponent<engine::SphereCollider>();
  // Switched on by hand, since the release turned it off, and the overlap is then reported
  // directly without a physics step.
  picker->SetEnabled(true);
  select->OnOverlapBegin(*playerBody);
  EXPECT_FALSE(s.view->isfollow);
  EXPECT_TRUE(picker->enabled());
  auto* workerBody = s.Workers()[1]->GetComponent<engine::Collider>();
  ASSERT_NE(workerBody, nullptr);
  // The other worker than the one selected before, so the change of selection can be seen.
  select->OnOverlapBegin(*workerBody);
  EXPECT_TRUE(s.view->isfollow);
  EXPECT_EQ(s.view->selectedWorker.get(), s.Workers()[1]);
  EXPECT_EQ(s.view->curSelectedWorkerIndex, 1);
  // A hit disarms the picker, so one tap cannot go on to select a second worker.
  EXPECT_FALSE(picker->enabled());
}

TEST(TopViewMode, APressOnAControlNeitherStopsFollowingNorPicks) {
  ManagementScene s;
  s.Hire(1);
  s.Workers()[0]->SetEnabled(false);
  s.Enter();
  s.view->isfollow = true;
  engine::GameObject* exit = &s.ButtonAt("Exit")->gameObject();
  engine::UiSystem& ui = s.world().System<engine::UiSystem>();
  // The layout gives the button its place, so it has to run before the position is read as the
  // point to press.
  ui.Layout();
  const glm::vec2 at(exit->transform().position());
  engine::Input::FeedPointerDown(at);
  s.Frame();
  // Confirms that the press landed on the button; without this the two checks below could pass
  // after a miss.
  EXPECT_EQ(engine::EventSystem::currentSelected(), exit);
  EXPECT_TRUE(s.view->isfollow);
  EXPECT_FALSE(s.view->selectCollider->GetComponent<engine::Collider>()->enabled());
  engine::Input::FeedPointerUp(at);
  s.Frame();
  EXPECT_FALSE(s.view->TopViewModeEnabled());  // the tap ran Exit
}

}  // namespace
}  // namespace management_test

namespace management_test {
namespace {

TEST(TopViewMode, TheEntryButtonStepsAsideForAnOpenScreen) {
  ManagementScene s;
  engine::GameObject& entry = s.view->transform().GetChild(2)->gameObject();
  EXPECT_TRUE(entry.activeSelf());
  engine::GameObject* screen = s.world().CreateObject("UISlaveHouse(Clone)");
  // Being in this list is what makes the screen count as open.
  UiManager::Instance().GetUIList().emplace_back(screen);
  s.Frame();
  EXPECT_FALSE(entry.activeSelf());
  // The list entry is not removed by hand: the view has to notice that the object behind it is
  // gone.
  engine::Destroy(screen);
  s.Frames(2);
  EXPECT_TRUE(entry.activeSelf());
}

}  // namespace
}  // namespace management_test
