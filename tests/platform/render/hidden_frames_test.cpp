// Frames stepped while the window shows none: nothing is drawn, nothing is
// queued for later, and the window keeps its last picture. And the second
// off-screen target, there only while screen effects use it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/input.h"
#include "platform/render/gl_internal.h"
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

// A transition effect blits through the second target; once no effect has
// for a while it is let go, and the next effect makes it again and draws
// the same picture.
TEST(HiddenFramesTest, TheSecondTargetLivesOnlyWhileScreenEffectsUseIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  WindowOptions o;
  o.width = 90;
  o.height = 160;
  o.vsync = false;
  o.audio = false;
  auto window = CreateWindow(o);
  if (!window) GTEST_SKIP() << "no window";
  struct Darken : Component {
    std::shared_ptr<Material> m;
    void OnPostRender() override {
      if (m) Graphics::Blit(m);
    }
  };
  testing_support::TestWorld world;
  world->CreateObject("Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
  auto* effect = world->CreateObject("Post")->AddComponent<Darken>();
  auto frame = [&] {
    Input::NewFrame();
    world.Frame();
    window->Present();
  };
  auto corner = [&] {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_TRUE(render_internal::ReadFrame(w, h, px));
    return glm::ivec3(px[0], px[1], px[2]);
  };
  const auto& spare = render_internal::gl::B().targets[1];
  frame();
  EXPECT_EQ(spare.fbo, 0u) << "made without an effect";
  effect->m = std::make_shared<Material>(Shader::Find("ScreenCircle"));
  effect->m->SetFloat("_Radius", 0);
  frame();
  EXPECT_NE(spare.fbo, 0u);
  EXPECT_EQ(corner(), glm::ivec3(0, 0, 0));
  effect->m.reset();
  for (int i = 0; i < 400 && spare.fbo; ++i) frame();
  EXPECT_EQ(spare.fbo, 0u) << "kept long after the last effect";
  EXPECT_EQ(corner(), glm::ivec3(0, 0, 255));
  effect->m = std::make_shared<Material>(Shader::Find("ScreenCircle"));
  effect->m->SetFloat("_Radius", 0);
  frame();
  EXPECT_NE(spare.fbo, 0u);
  EXPECT_EQ(corner(), glm::ivec3(0, 0, 0));
}

}  // namespace
