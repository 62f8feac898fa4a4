// Frames stepped while the window shows none: nothing is drawn, nothing is
// queued for later, and the window keeps its last picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/render_internal.h"
#include "platform/window/window.h"
#include "support/test_world.h"

namespace {

using namespace engine;

TEST(HiddenFramesTest, AHiddenFrameDrawsNothingAndLeavesTheLastPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  WindowOptions o;
  o.width = 90;
  o.height = 160;
  o.vsync = false;
  o.audio = false;
  auto window = CreateWindow(o);
  if (!window) GTEST_SKIP() << "no window";
  testing_support::TestWorld world;
  GameObject* cam = world->CreateObject("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = {0, 0, 1, 1};
  auto frame = [&] {
    Input::NewFrame();
    world.Frame();
    window->Present();
  };
  auto centre = [&] {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_TRUE(render_internal::ReadFrame(w, h, px));
    const uint8_t* p = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    return glm::ivec3(p[0], p[1], p[2]);
  };
  frame();
  EXPECT_EQ(centre(), glm::ivec3(0, 0, 255));

  camera->backgroundColor = {1, 0, 0, 1};
  window->SetFramesShown(false);
  for (int i = 0; i < 3; ++i) frame();
  // The off-screen target is what a frame draws into: still last frame's.
  EXPECT_EQ(centre(), glm::ivec3(0, 0, 255)) << "a hidden frame was drawn";

  window->SetFramesShown(true);
  frame();
  EXPECT_EQ(centre(), glm::ivec3(255, 0, 0));
}

}  // namespace
