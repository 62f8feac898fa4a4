// The screen and level loader: the screen on top, prefix rules, closing,
// level templates under the level root.
#include "core/ui_manager.h"

#include <gtest/gtest.h>

#include "core/fixture.h"
#include "core/game_manager.h"
#include "economy/ui_slave_house.h"
#include "level/level1.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;

// Gives each test two bound roots and small templates for three screens and one level. The base
// SetUp must run first, because it creates the asset folder the templates are written to. "UIMenu"
// and "UIMenuPause" are chosen so that one name is a prefix of the other.
class UiManagerTest : public core_testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    for (const char* name : {"UISlaveHouse", "UIMenu", "UIMenuPause"})
      WriteAsset(std::string("Prefabs/Uis/") + name + ".json",
                 std::string("{\"name\": \"") + name + "\"}");
    WriteAsset("Prefabs/Levels/Level2.json",
               R"({"name": "Level2", "children": [{"name": "Pit"}]})");
    uiRoot = world->CreateObject("UICanvas");
    levelRoot = world->CreateObject("Level");
    ASSERT_TRUE(ui().InIt(uiRoot, levelRoot));
  }
  UiManager& ui() { return UiManager::Instance(); }
  // Lists the open screens from the bottom up, the last being on top. The list holds handles, so
  // an object destroyed elsewhere shows as "<gone>" instead of being read.
  std::vector<std::string> OpenNames() {
    std::vector<std::string> names;
    for (auto& h : ui().GetUIList()) names.push_back(h ? h->name : "<gone>");
    return names;
  }

  testing_support::TestWorld world;
  GameObject* uiRoot = nullptr;
  GameObject* levelRoot = nullptr;
};

TEST_F(UiManagerTest, InItRefusesAMissingRootAndKeepsTheOldOnes) {
  GameObject* other = world->CreateObject("Other");
  // One root is valid in each call, so these also show that a refused call does not take over half
  // of its arguments.
  EXPECT_FALSE(ui().InIt(nullptr, other));
  EXPECT_FALSE(ui().InIt(other, nullptr));
  EXPECT_EQ(ui().uisRoot.get(), uiRoot);
  EXPECT_EQ(ui().levelsRoot.get(), levelRoot);
}

TEST_F(UiManagerTest, TheScreenOnTopIsNotOpenedTwice) {
  EXPECT_TRUE(ui().Load("UISlaveHouse", nullptr));
  // The object on top is named "UISlaveHouse(Clone)". The requested name is a prefix of that,
  // which is how the screen is recognised as already open.
  EXPECT_FALSE(ui().Load("UISlaveHouse", nullptr));
  EXPECT_EQ(uiRoot->transform().childCount(), 1);
  // Prefix rule: "UIMenu" is a prefix of the "UIMenuPause(Clone)" on top.
  EXPECT_TRUE(ui().Load("UIMenuPause", nullptr));
  EXPECT_FALSE(ui().Load("UIMenu", nullptr));
  // A screen of the same name lower in the list does not block.
  EXPECT_TRUE(ui().Load("UISlaveHouse", nullptr));
  EXPECT_EQ(OpenNames(), (std::vector<std::string>{"UISlaveHouse(Clone)", "UIMenuPause(Clone)",
                                                   "UISlaveHouse(Clone)"}));
  EXPECT_FALSE(ui().Load("UINowhere", nullptr)) << "no template";
  // Three loads succeeded; the refused ones must not leave a clone behind.
  EXPECT_EQ(uiRoot->transform().childCount(), 3);
}

TEST_F(UiManagerTest, OnlyTheScreenOnTopCloses) {
  ASSERT_TRUE(ui().Load("UIMenu", nullptr));
  ASSERT_TRUE(ui().Load("UISlaveHouse", nullptr));
  GameObject* menu = ui().GetUIList()[0].get();
  GameObject* panel = ui().GetUIList()[1].get();

  GameObject* stranger = world->CreateObject("UIStart");       // never opened by Load
  GameObject* prefixNotOpen = world->CreateObject("UISlave");  // a prefix, but not in the list
  // Four calls that must do nothing: a screen below the top one, an object that was never opened,
  // one whose name is merely a prefix of the top screen's name, and null.
  ui().Move(menu);
  ui().Move(stranger);
  ui().Move(prefixNotOpen);
  ui().Move(nullptr);
  // Destruction waits for the end of the frame, so a frame has to pass before it can be said that
  // the menu was really left alone.
  world.Frame();
  EXPECT_EQ(ui().GetUIList().size(), 2u);
  EXPECT_NE(world->Find("UIMenu(Clone)"), nullptr);

  // The handle turns empty when its object is destroyed, which the raw pointer would not show. The
  // list drops the screen at once, the object itself lives until the frame ends.
  engine::Handle<GameObject> closed(panel);
  ui().Move(panel);
  EXPECT_EQ(OpenNames(), (std::vector<std::string>{"UIMenu(Clone)"}));
  world.Frame();
  EXPECT_FALSE(closed) << "destroyed at the end of the frame";
  EXPECT_TRUE(ui().Load("UISlaveHouse", nullptr)) << "can open again once closed";
}

TEST_F(UiManagerTest, AScreenDestroyedElsewhereIsNoLongerOpen) {
  ASSERT_TRUE(ui().Load("UIMenu", nullptr));
  engine::Destroy(ui().GetUIList()[0].get());
  world.Frame();
  // The list still has an entry for the destroyed screen. It must neither block this load nor
  // remain, so one name is expected and no "<gone>" before it.
  EXPECT_TRUE(ui().Load("UIMenu", nullptr));
  EXPECT_EQ(OpenNames(), (std::vector<std::string>{"UIMenu(Clone)"}));
}

TEST_F(UiManagerTest, TheHiringPanelLearnsItsLevel) {
  GameManager::Instance().uiJoystickSwitch = false;  // no joystick to build here
  GameObject* levelObject = world->CreateObject("Level1", &levelRoot->transform());
  Level1* level = levelObject->AddComponent<Level1>();
  WriteAsset("Prefabs/Uis/UISlaveHouse.json",
             R"({"name": "UISlaveHouse", "components": [{"type": "UISlaveHouse"}]})");
  // SetUp wrote this template without a component. After the file is replaced the cache is
  // emptied, so that Load reads the new text and not a copy loaded earlier.
  engine::Resources::ClearCache();
  ASSERT_TRUE(ui().Load("UISlaveHouse", level));
  auto* panel = ui().GetUIList().back()->GetComponent<UISlaveHouse>();
  ASSERT_NE(panel, nullptr);
  // The level given to Load has to reach the component on the cloned panel.
  EXPECT_EQ(panel->CurLevel(), level);
}

TEST_F(UiManagerTest, LevelsAreClonedUnderTheLevelRootAndRemovedFirstChildFirst) {
  EXPECT_FALSE(ui().LevelMove()) << "no level yet";
  EXPECT_FALSE(ui().LevelLoad("Level9"));
  EXPECT_EQ(levelRoot->transform().childCount(), 0);
  ASSERT_TRUE(ui().LevelLoad("Level2"));
  ASSERT_EQ(levelRoot->transform().childCount(), 1);
  GameObject* first = &levelRoot->transform().GetChild(0)->gameObject();
  EXPECT_EQ(first->name, "Level2(Clone)");
  // Marks the first child for destruction, but it stays under the root until the frame ends, so
  // the level loaded next becomes the second child.
  EXPECT_TRUE(ui().LevelMove());
  ASSERT_TRUE(ui().LevelLoad("Level2"));
  EXPECT_EQ(levelRoot->transform().childCount(), 2)
      << "old and new side by side until the frame ends";
  world.Frame();
  EXPECT_EQ(levelRoot->transform().childCount(), 1);
  // Comparing addresses is sound here: both levels existed at the same time, so the new one cannot
  // have been given the old one's memory.
  EXPECT_NE(&levelRoot->transform().GetChild(0)->gameObject(), first);
}

}  // namespace
