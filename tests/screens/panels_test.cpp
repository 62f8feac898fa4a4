// The start panel, the pause menu, the game-over and win panels, the screen
// opener: what each does to the shared state and how each leaves.
#include <gtest/gtest.h>

#include <climits>

#include "core/game_manager.h"
#include "level/world_select.h"
#include "platform/particles/particles.h"
#include "platform/render/render.h"
#include "platform/time/time.h"
#include "screens/screen_opener.h"
#include "screens/screens_fixture.h"
#include "screens/ui_panels.h"

namespace {

using screens_testing::ScreensTest;

class PanelsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WritePanel("UIGameStart", "UIGameStart");
    WritePanel("UIMenu", "UIMenu");
    WritePanel("UIGameOver", "UIGameOver");
    WritePanel("UIWinPanel", "UIWinPanel");
    for (const char* level : {"Level1", "Level2", "Level3"})
      WriteAsset(std::string("Prefabs/Levels/") + level + ".json",
                 std::string(R"({"name": ")") + level + R"("})");
    WriteAsset("Prefabs/Uis/Effects/PassEffect.json", R"({"name": "PassEffect"})");
  }
  // Names of the level root's children once destruction has run.
  std::vector<std::string> Levels() {
    // Destruction is carried out by a frame, so a test pumps before it calls this; otherwise a
    // level on its way out could still be listed.
    std::vector<std::string> names;
    for (int i = 0; i < levelRoot->transform().childCount(); ++i)
      names.push_back(levelRoot->transform().GetChild(i)->gameObject().name);
    return names;
  }
  GameManager& gm() { return GameManager::Instance(); }
};

TEST_F(PanelsTest, NextLevelWrapsAfterTheLastLevel) {
  struct Case {
    int now, next;
  };
  // Level 3 is the last, so 3 leads to 1. INT_MAX leads there too: adding one to it would
  // overflow, so the next level cannot be found by counting up first and comparing after.
  for (Case c : {Case{1, 2}, Case{2, 3}, Case{3, 1}, Case{INT_MAX, 1}}) {
    SCOPED_TRACE(c.now);
    // This level only stands there to be replaced; nowLevel, set below, is what decides which one
    // comes next.
    ASSERT_TRUE(UiManager::Instance().LevelLoad(worlds::TemplateName(c.now == 3 ? 3 : 1)));
    Pump();
    gm().state.nowLevel = c.now;
    engine::GameObject* panel = Open("UIWinPanel");
    ASSERT_NE(panel, nullptr);
    panel->GetComponent<UIWinPanel>()->NextLevelButton();
    Pump();
    EXPECT_EQ(gm().state.nowLevel, c.next);
    // The list must hold exactly one name, which proves both that the new level came and that the
    // old one went.
    EXPECT_EQ(Levels(), std::vector<std::string>{worlds::TemplateName(c.next) + "(Clone)"});
    EXPECT_TRUE(OpenScreens().empty()) << "the win panel stays open";
    EXPECT_EQ(uiRoot->transform().childCount(), 0);
    UiManager::Instance().LevelMove();
    Pump();
  }
}

TEST_F(PanelsTest, WinPanelStopsTheGameAndCelebratesInFrontOfTheCamera) {
  engine::GameObject* cam = world->CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  cam->transform().SetPosition({1, 6, -5});
  // Tilted and turned, so that an effect placed along a world axis instead of the camera's own
  // forward direction would miss the expected point.
  cam->transform().SetRotation(glm::quat(glm::radians(glm::vec3(30, 90, 0))));
  ASSERT_TRUE(gm().gameSwitch);
  Open("UIWinPanel");
  EXPECT_FALSE(gm().gameSwitch);
  engine::GameObject* effect = world->Find("PassEffect(Clone)");
  ASSERT_NE(effect, nullptr);
  const glm::vec3 expected = cam->transform().position() + cam->transform().forward() * 10.0f;
  EXPECT_NEAR(glm::distance(effect->transform().position(), expected), 0.0f, 1e-4f);
  EXPECT_EQ(effect->transform().localScale(), glm::vec3(5.0f));
}

TEST_F(PanelsTest, TheCelebrationBurstsWhereItIsShown) {
  // Its bursts go off as the effect is created; cloned elsewhere and moved
  // after, they would fly from there, out of sight.
  WriteAsset("Prefabs/Uis/Effects/PassEffect.json", R"({"name": "PassEffect", "children": [
    {"name": "Gold", "components": [{"type": "ParticleEmitter", "burstCount": 8, "speed": 0, "gravity": 0}]}]})");
  // SetUp wrote a plainer effect under the same path. The resource cache and the game manager's
  // own reference are both dropped, so that the template with the emitter is the one used.
  engine::Resources::ClearCache();
  gm().passEffect = nullptr;
  engine::GameObject* cam = world->CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  // Far from the origin, so that particles born there and left behind would be some 30 units off.
  // With speed and gravity at 0 they stay where they burst, and their positions show where that
  // was.
  cam->transform().SetPosition({30, 6, -5});
  Open("UIWinPanel");
  engine::GameObject* effect = world->Find("PassEffect(Clone)");
  ASSERT_NE(effect, nullptr);
  auto* burst = effect->GetComponentInChildren<engine::ParticleEmitter>();
  ASSERT_NE(burst, nullptr);
  // Checked first, since the loop below would pass with no particles at all.
  ASSERT_FALSE(burst->particles().empty());
  for (const engine::Particle& p : burst->particles())
    EXPECT_NEAR(glm::distance(p.position, effect->transform().position()), 0.0f, 1e-3f);
}

TEST_F(PanelsTest, WinPanelWithoutACelebrationOrCameraStillStopsTheGame) {
  WriteAsset("Prefabs/Uis/Effects/PassEffect.json", "not json");
  engine::Resources::ClearCache();
  // There is no camera in this scene and the effect cannot be parsed, and still the panel must
  // open and stop the game.
  Open("UIWinPanel");
  EXPECT_FALSE(gm().gameSwitch);
}

TEST_F(PanelsTest, GameOverReplacesTheCurrentLevelWithAFreshCopy) {
  gm().state.nowLevel = 2;
  ASSERT_TRUE(UiManager::Instance().LevelLoad("Level2"));
  Pump();
  // The fresh copy has the same name as the old level, so names cannot tell them apart. The handle
  // turns false once its own object is destroyed.
  engine::Handle<engine::GameObject> oldHandle(&levelRoot->transform().GetChild(0)->gameObject());
  engine::GameObject* panel = Open("UIGameOver");
  EXPECT_FALSE(gm().gameSwitch);
  panel->GetComponent<UIGameOver>()->ContinueGameButton();
  Pump();
  EXPECT_FALSE(oldHandle) << "the old level stays";
  EXPECT_EQ(Levels(), std::vector<std::string>{"Level2(Clone)"});
  EXPECT_TRUE(OpenScreens().empty());
}

TEST_F(PanelsTest, StartButtonRestoresSpeedAtOnceAndTheGameSwitchShortlyAfter) {
  engine::GameObject* panel = Open("UIGameStart");
  EXPECT_FALSE(gm().gameSwitch);
  // Set by hand so that the button has something to restore. Timers stand still at speed 0, so the
  // short wait for the game switch could not end unless the speed came back first.
  engine::Time::SetTimeScale(0.0f);
  panel->GetComponent<UIGameStart>()->StartGameButton();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(gm().gameSwitch);
  Pump();
  EXPECT_TRUE(OpenScreens().empty());
  EXPECT_FALSE(gm().gameSwitch) << "on before 0.1 s";
  // Seven frames since the press, about 0.117 s, which is just past the 0.1 s wait.
  Pump(6);
  EXPECT_TRUE(gm().gameSwitch);
}

TEST_F(PanelsTest, EveryClosingMenuButtonResumesAtNormalSpeed) {
  struct Case {
    const char* name;
    void (UIMenu::*button)();
    std::vector<EEventType> posted;
  };
  const Case cases[] = {
      {"resume", &UIMenu::RetureGameButton, {}},
      {"save", &UIMenu::SaveGameButton, {EEventType::SaveEvent}},
      {"load", &UIMenu::LoadGameButton, {EEventType::LoadEvent}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    engine::GameObject* menu = Open("UIMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // Paused: timers stand still.
    ASSERT_TRUE(TimerMgr::Instance().OneShot("probe", 0.05f, [] {}));
    Pump(10);
    EXPECT_EQ(TimerMgr::Instance().mAll.count("probe"), 1u);
    (menu->GetComponent<UIMenu>()->*c.button)();
    Pump(10);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(TimerMgr::Instance().mAll.count("probe"), 0u) << "the game does not run again";
    EXPECT_TRUE(OpenScreens().empty());
    // Closing must destroy the panel object as well as take it off the loader's list.
    EXPECT_EQ(uiRoot->transform().childCount(), 0);
    std::vector<EEventType> types;
    for (const auto& e : received) {
      types.push_back(e.type);
      EXPECT_FALSE(e.data.has_value()) << "an event with data only plays the transition";
    }
    EXPECT_EQ(types, c.posted);
  }
}

TEST_F(PanelsTest, ExitButtonsAskToQuit) {
  int calls = 0;
  engine::Application::SetQuitHandler([&calls] { ++calls; });
  Open("UIMenu")->GetComponent<UIMenu>()->ExitGame();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(engine::Application::quitRequested());
  // These two are added straight to the UI root and called without a frame between, so asking to
  // quit must not depend on the panel having been opened or updated. Each adds one call, which
  // makes 3.
  auto* over = uiRoot->AddComponent<UIGameOver>();
  over->ExitGame();
  auto* win = uiRoot->AddComponent<UIWinPanel>();
  win->ExitGame();
  EXPECT_EQ(calls, 3);
}

TEST_F(PanelsTest, OpenerOpensOnceOnTopAndAgainAfterTheMenuCloses) {
  engine::GameObject* hud = world->CreateObject("Hud");
  auto* opener = hud->AddComponent<ScreenOpener>();
  opener->uiName = "UIMenu";
  EXPECT_TRUE(opener->TryOpen());
  // Refused while the menu is open, even though no frame has run since it was opened.
  EXPECT_FALSE(opener->TryOpen());
  Pump();
  EXPECT_EQ(OpenScreens(), std::vector<std::string>{"UIMenu(Clone)"});
  UiManager::Instance().GetUIList().back()->GetComponent<UIMenu>()->RetureGameButton();
  Pump();
  EXPECT_TRUE(opener->TryOpen());
  opener->uiName = "NoSuchScreen";
  // A name without a template must come back as false, not as a screen that was opened.
  EXPECT_FALSE(opener->TryOpen());
}

// The pause button and a menu button in one frame, in either order: when the
// frame ends with the menu closed the game runs, and with it open it stands.
TEST_F(PanelsTest, PauseAndAMenuButtonInOneFrameLeaveTheGameRunningOnceTheMenuIsClosed) {
  engine::GameObject* hud = world->CreateObject("Hud");
  auto* opener = hud->AddComponent<ScreenOpener>();
  opener->uiName = "UIMenu";
  auto menuOnTop = [] { return UiManager::Instance().GetUIList().back()->GetComponent<UIMenu>(); };
  for (void (UIMenu::*button)() :
       {&UIMenu::RetureGameButton, &UIMenu::SaveGameButton, &UIMenu::LoadGameButton}) {
    // Pause first: the menu opens and its button closes it before its first frame.
    ASSERT_TRUE(opener->TryOpen());
    (menuOnTop()->*button)();
    // Several frames, so that a menu already closed would have time to stop the clock if its first
    // frame still ran.
    Pump(3);
    EXPECT_TRUE(OpenScreens().empty());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "a closed menu froze the game";

    // The button first, of a menu already open: the pause button opens a new one.
    ASSERT_TRUE(opener->TryOpen());
    Pump();
    (menuOnTop()->*button)();
    // Must succeed in the same frame as the close: the old menu no longer counts as open, and its
    // leaving must not undo the pause of the new one.
    EXPECT_TRUE(opener->TryOpen());
    Pump(3);
    EXPECT_EQ(OpenScreens(), std::vector<std::string>{"UIMenu(Clone)"});
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // Closes the second menu too, so that the next round starts with none open and its first
    // TryOpen can succeed.
    menuOnTop()->RetureGameButton();
    Pump(3);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  }
}

// A panel placed straight in a scene, not opened through the loader, is not
// the loader's to close.
TEST_F(PanelsTest, APanelTheLoaderDidNotOpenStaysOpen) {
  engine::GameObject* loose = world->CreateObject("UIMenu", &uiRoot->transform());
  auto* menu = loose->AddComponent<UIMenu>();
  Pump();
  menu->RetureGameButton();
  Pump();
  // The button still brings the speed back to normal; only the panel itself is left alone.
  EXPECT_EQ(world->Find("UIMenu"), loose);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
