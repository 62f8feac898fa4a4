// The screen transition on the camera: it opens from black on the first frame
// and on every load, runs until the picture is whole, and hands the shader
// the circle it stands at.
#include "screens/black_screen_spread.h"

#include <gtest/gtest.h>

#include "support/game_services.h"
#include "support/test_world.h"

namespace {

struct Transition : ::testing::Test {
  Transition() { testing_support::ResetGameServices(); }
  ~Transition() override { testing_support::ResetGameServices(); }
  BlackScreenSpread* Make(bool withShader = true) {
    engine::GameObject* cam = w->CreateObject("Main Camera");
    auto* fx = cam->AddComponent<BlackScreenSpread>();
    if (withShader) fx->shader = engine::Shader::Find("ScreenCircle");
    fx->center = {0.25f, 0.75f};
    return fx;
  }
  testing_support::TestWorld w{1.0f / 60.0f};
};

TEST_F(Transition, OpensFromBlackOnTheFirstFrameUntilThePictureIsWhole) {
  BlackScreenSpread* fx = Make();
  fx->radius = 0.7f;  // whatever the scene left it at
  w.Frame();
  EXPECT_TRUE(fx->IsInterlude());
  EXPECT_NEAR(fx->radius, 0.1f, 1e-6) << "one step from closed";
  float last = fx->radius;
  int frames = 1;
  while (fx->IsInterlude() && frames < 600) {
    w.Frame();
    EXPECT_GT(fx->radius, last) << "the circle only opens";
    last = fx->radius;
    ++frames;
  }
  EXPECT_FALSE(fx->IsInterlude());
  EXPECT_EQ(fx->radius, 1.0f);
  // About a second at 60 frames a second: long enough to be seen.
  EXPECT_GT(frames, 40);
  EXPECT_LT(frames, 90);
}

TEST_F(Transition, ALoadEventStartsItAgainFromBlack) {
  BlackScreenSpread* fx = Make();
  w.Frames(200);
  ASSERT_EQ(fx->radius, 1.0f);
  EventManager::Instance().DispatchEvent({EEventType::LoadEvent, {}});
  EventManager::Instance().Update();
  EXPECT_TRUE(fx->IsInterlude());
  EXPECT_EQ(fx->radius, 0.0f);
  w.Frame();
  EXPECT_NEAR(fx->radius, 0.1f, 1e-6);
  // A save changes nothing.
  EventManager::Instance().DispatchEvent({EEventType::SaveEvent, {}});
  EventManager::Instance().Update();
  EXPECT_NEAR(fx->radius, 0.1f, 1e-6);
  // Gone, it hears no more loads.
  w->Destroy(&fx->gameObject());
  w.Frame();
  EventManager::Instance().DispatchEvent({EEventType::LoadEvent, {}});
  EventManager::Instance().Update();
}

TEST_F(Transition, TheShaderGetsTheCircleAndTheEdge) {
  struct Case {
    bool useEdgeBlur;
    float blur, sharp;
  };
  for (const Case& c :
       {Case{true, 10.0f, 10.0f}, Case{true, 4.0f, 4.0f}, Case{false, 4.0f, 200.0f}}) {
    BlackScreenSpread* fx = Make();
    fx->useEdgeBlur = c.useEdgeBlur;
    fx->blur = c.blur;
    w.Frame();
    const auto& m = fx->material();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->GetFloat("_Sharp"), c.sharp);
    EXPECT_FLOAT_EQ(m->GetFloat("_Radius"), fx->radius);
    EXPECT_FLOAT_EQ(m->GetFloat("_Center_X"), 0.25f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Center_Y"), 0.75f);
    w->Destroy(&fx->gameObject());
  }
}

TEST_F(Transition, WithoutAShaderThereIsNoMaterialAndNothingBreaks) {
  BlackScreenSpread* fx = Make(false);
  w.Frames(3);
  EXPECT_EQ(fx->material(), nullptr);
  fx->shader = engine::Shader::Find("NoSuchShader");
  EXPECT_EQ(fx->material(), nullptr);
  fx->shader = engine::Shader::Find("ScreenCircle");
  EXPECT_NE(fx->material(), nullptr) << "tried again once a shader can be used";
}

}  // namespace
