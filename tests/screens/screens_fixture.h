// Panels under a UI root with fresh services and a scratch asset root; the
// frame pump also runs the event bus and the timer service, as start-up does
// in the game scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/fixture.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "platform/application/application.h"
#include "support/test_world.h"

namespace screens_testing {

class ScreensTest : public core_testing::CoreTest {
 protected:
  explicit ScreensTest(float dt = 1.0f / 60.0f) : world(dt) {}

  void SetUp() override {
    CoreTest::SetUp();
    engine::Application::ResetForTests();
    uiRoot = world->CreateObject("UICanvas");
    levelRoot = world->CreateObject("Level");
    ASSERT_TRUE(UiManager::Instance().InIt(uiRoot, levelRoot));
    for (EEventType t : {EEventType::SaveEvent, EEventType::LoadEvent, EEventType::LevelTurnDown,
                         EEventType::LevelTurnUp})
      EventManager::Instance().AddListener(
          t, EventListener(this, "record", [this](const EventDate::Event& e) { Record(e); }));
  }
  void TearDown() override {
    engine::Application::ResetForTests();
    CoreTest::TearDown();
  }

  // A screen template whose root carries `component`.
  void WritePanel(const std::string& name, const std::string& component,
                  const std::string& children = "[]") {
    WriteAsset("Prefabs/Uis/" + name + ".json", R"({"name": ")" + name +
                                                    R"(", "components": [{"type": ")" + component +
                                                    R"("}], "children": )" + children + "}");
  }
  // Opens a screen through the loader and runs its first frame.
  engine::GameObject* Open(const std::string& name) {
    EXPECT_TRUE(UiManager::Instance().Load(name, nullptr));
    auto& list = UiManager::Instance().GetUIList();
    engine::GameObject* screen = list.empty() ? nullptr : list.back().get();
    Pump();
    return screen;
  }
  void Pump(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      world.Frame();
      EventManager::Instance().Update();
      TimerMgr::Instance().Update();
    }
  }
  std::vector<std::string> OpenScreens() {
    std::vector<std::string> names;
    for (auto& h : UiManager::Instance().GetUIList()) names.push_back(h ? h->name : "<gone>");
    return names;
  }

  testing_support::TestWorld world;
  engine::GameObject* uiRoot = nullptr;
  engine::GameObject* levelRoot = nullptr;
  std::vector<EventDate::Event> received;

 private:
  void Record(const EventDate::Event& e) { received.push_back(e); }
};

}  // namespace screens_testing
