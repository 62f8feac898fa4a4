// A headless world with a screen canvas and helpers to build and tap controls.
#pragma once

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace ui_test {

struct Placement {
  // The defaults give a 100 x 100 unit control centred on its parent.
  glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
  glm::vec2 size{100.0f}, position{0.0f};
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Half of 1080 x 1920, which makes one UI unit half a pixel in the expected values of the
    // tests.
    engine::Screen::SetSize(540, 960);
    canvas = w->CreateObject("UICanvas");
    canvas->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    // Input and screen size are global and outlast the world, so they are put back for the next
    // test.
    engine::Input::Reset();
    engine::Screen::SetSize(540, 960);
  }

  // A null parent means the canvas. Without an image the control has nothing to draw or hit.
  engine::GameObject* Add(const char* name, engine::GameObject* parent, Placement p,
                          bool image = true) {
    engine::GameObject* o = w->CreateObject(name, &(parent ? parent : canvas)->transform());
    auto* rt = engine::RectTransform::Ensure(*o);
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->sizeDelta = p.size;
    rt->SetAnchoredPosition(p.position);
    if (image) o->AddComponent<engine::Image>();
    return o;
  }
  // The object must have a RectTransform, as those made by Add do.
  static engine::Rect ScreenRect(engine::GameObject* o) {
    return o->GetComponent<engine::RectTransform>()->screenRect();
  }
  void Tap(glm::vec2 px) {
    engine::Input::FeedPointerDown(px);
    // Press and release get a frame each, so they are handled as separate steps.
    w.Frame();
    engine::Input::FeedPointerUp(px);
    w.Frame();
  }

  testing_support::TestWorld w;
  engine::GameObject* canvas = nullptr;
};

}  // namespace ui_test
