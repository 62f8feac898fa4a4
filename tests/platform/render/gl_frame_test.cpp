// Frames drawn through a real window and GL context. Skipped where no display
// can be opened (run under Xvfb to include them).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/particles/particles.h"
#include "platform/render/render.h"
#include "platform/render/render_internal.h"
#include "platform/screen/screen.h"
#include "platform/window/window.h"
#include "support/test_world.h"

namespace {

using namespace engine;

constexpr int kW = 180, kH = 320;

class GlFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    o.audio = false;
    window_ = CreateWindow(o);
    if (!window_) GTEST_SKIP() << "no window";
    Graphics::SetBatching(true);
  }
  void TearDown() override {
    window_.reset();
    Graphics::SetBatching(true);
  }

  // Camera above and behind the origin looking at it; a light from above.
  void BuildStage(bool withGround = true) {
    GameObject* cam = world_->CreateObject("Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 3, -6});
    cam->transform().LookAt({0, 0, 0});
    camera_ = cam->AddComponent<Camera>();
    camera_->backgroundColor = {0, 0, 1, 1};
    GameObject* sun = world_->CreateObject("Sun");
    sun->transform().SetEulerAngles({80, 20, 0});
    light_ = sun->AddComponent<Light>();
    if (withGround) {
      GameObject* ground = world_->CreateObject("Ground");
      ground->transform().SetPosition({0, -0.5f, 0});
      auto* r = ground->AddComponent<MeshRenderer>();
      r->mesh = "Plane";
      auto m = std::make_shared<Material>();
      m->SetColor({0.8f, 0.8f, 0.8f, 1});
      r->sharedMaterials = {m};
    }
  }

  MeshRenderer* AddCube(glm::vec3 pos, glm::vec4 color, std::shared_ptr<Material> m = nullptr) {
    GameObject* go = world_->CreateObject("Cube");
    go->transform().SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    if (!m) {
      m = std::make_shared<Material>();
      m->SetColor(color);
    }
    r->sharedMaterials = {m};
    return r;
  }

  void Draw() {
    Input::NewFrame();
    world_.Frame();
    window_->Present();
    ASSERT_TRUE(render_internal::ReadFrame(w_, h_, pixels_));
  }

  // Pixel at screen coordinates with the origin at the bottom left.
  glm::vec3 At(float x, float y) const {
    int ix = std::clamp(int(x), 0, w_ - 1), iy = std::clamp(h_ - 1 - int(y), 0, h_ - 1);
    const uint8_t* p = &pixels_[(size_t(iy) * size_t(w_) + size_t(ix)) * 4];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
  }
  glm::vec3 AtWorld(glm::vec3 p) const {
    glm::vec3 s = camera_->WorldToScreenPoint(p);
    return At(s.x, s.y);
  }

  std::unique_ptr<Window> window_;
  testing_support::TestWorld world_;
  Camera* camera_ = nullptr;
  Light* light_ = nullptr;
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> pixels_;
};

TEST_F(GlFrameTest, LitCubeIsDrawnWhereTheCameraProjectsIt) {
  BuildStage(false);
  AddCube({0, 0, 0}, {1, 0, 0, 1});
  Draw();
  EXPECT_EQ(w_, Screen::width());
  glm::vec3 c = AtWorld({0, 0, 0});
  EXPECT_GT(c.r, 0.4f);
  EXPECT_LT(c.g, 0.15f);
  EXPECT_LT(c.b, 0.15f);
  // The background shows around it.
  glm::vec3 corner = At(2, 2);
  EXPECT_LT(corner.r, 0.05f);
  EXPECT_GT(corner.b, 0.95f);
  // Lit from above: the top face is brighter than the face towards the camera.
  glm::vec3 top = AtWorld({0, 0.5f, 0.1f});
  glm::vec3 front = AtWorld({0, -0.2f, -0.5f});
  EXPECT_GT(top.r, front.r + 0.05f);
}

TEST_F(GlFrameTest, BatchedAndUnbatchedFramesMatch) {
  BuildStage();
  auto shared = std::make_shared<Material>();
  shared->SetColor({0.2f, 0.9f, 0.3f, 1});
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z)
      AddCube({x * 0.6f, 0, z * 0.6f}, {}, shared)->transform().SetLocalScale(glm::vec3(0.3f));
  Draw();
  auto batched = pixels_;
  auto stats = Graphics::lastFrameStats();
  EXPECT_EQ(stats.instances, 50);  // 49 cubes and the ground
  EXPECT_LE(stats.drawCalls, 6);   // one batch of cubes, the ground, shadow passes
  Graphics::SetBatching(false);
  Draw();
  EXPECT_GE(Graphics::lastFrameStats().drawCalls, 50);
  ASSERT_EQ(pixels_.size(), batched.size());
  int differing = 0;
  for (size_t i = 0; i < pixels_.size(); ++i)
    if (std::abs(int(pixels_[i]) - int(batched[i])) > 2) ++differing;
  EXPECT_EQ(differing, 0);
}

// A material without an image is drawn by a shader that skips the texture
// lookup: the picture must be what a white image gives.
TEST_F(GlFrameTest, UntexturedMaterialsLookAsWithAWhiteImage) {
  BuildStage();
  auto m = std::make_shared<Material>();
  m->SetColor({0.9f, 0.4f, 0.2f, 1});
  AddCube({0, 0, 0}, {}, m);
  Draw();
  auto plain = pixels_;
  EXPECT_GT(AtWorld({0, 0.5f, 0}).r, 0.5f);  // drawn at all
  m->SetMainTexture(Texture::Solid({1, 1, 1, 1}, 2, 2));
  Draw();
  ASSERT_EQ(pixels_.size(), plain.size());
  int differing = 0;
  for (size_t i = 0; i < pixels_.size(); ++i)
    if (std::abs(int(pixels_[i]) - int(plain[i])) > 2) ++differing;
  EXPECT_EQ(differing, 0);
}

// Copies of a material in other colours (a renderer's own instance) draw in
// the batch of the first: as few draw calls as one shared material, and each
// cube keeps its colour.
TEST_F(GlFrameTest, MaterialsDifferingOnlyInColourShareABatchAndKeepTheirColours) {
  BuildStage(false);
  auto red = std::make_shared<Material>();
  red->SetColor({1, 0, 0, 1});
  AddCube({-1, 0, 0}, {}, red);
  MeshRenderer* second = AddCube({1, 0, 0}, {}, red);
  Draw();
  const int shared = Graphics::lastFrameStats().drawCalls;
  auto green = red->Clone();
  green->SetColor({0, 1, 0, 1});
  second->sharedMaterials = {green};
  Draw();
  EXPECT_EQ(Graphics::lastFrameStats().drawCalls, shared);
  glm::vec3 left = AtWorld({-1, 0.5f, 0}), right = AtWorld({1, 0.5f, 0});
  EXPECT_GT(left.r, 0.4f);
  EXPECT_LT(left.g, 0.1f);
  EXPECT_GT(right.g, 0.4f);
  EXPECT_LT(right.r, 0.1f);
  // Another outline is another batch.
  green->SetFloat("_OutlineWidth", 2);
  green->SetColor("_OutlineColor", {0, 0, 0, 1});
  Draw();
  EXPECT_GT(Graphics::lastFrameStats().drawCalls, shared);
}

TEST_F(GlFrameTest, ObjectsOutsideTheViewAreCulled) {
  BuildStage(false);
  AddCube({0, 0, 0}, {1, 0, 0, 1});
  for (int i = 0; i < 20; ++i) AddCube({100.0f + i, 0, 0}, {1, 1, 0, 1});
  AddCube({0, 0, -20}, {1, 1, 0, 1});  // behind the camera
  Draw();
  EXPECT_EQ(Graphics::lastFrameStats().instances, 1);
  EXPECT_EQ(Graphics::lastFrameStats().culled, 21);
}

TEST_F(GlFrameTest, GroundShadowFallsUnderTheCube) {
  BuildStage();
  light_->transform().SetEulerAngles({90, 0, 0});  // straight down
  AddCube({0, 1, 0}, {1, 0, 0, 1});
  Draw();
  glm::vec3 shadowed = AtWorld({0, -0.5f, -0.45f});  // in front of the cube, under its edge
  glm::vec3 open = AtWorld({2.5f, -0.5f, 0});
  EXPECT_LT(shadowed.r, open.r - 0.1f);
  light_->shadows = false;
  Draw();
  EXPECT_NEAR(AtWorld({0, -0.5f, -0.45f}).r, AtWorld({2.5f, -0.5f, 0}).r, 0.06f);
}

// Only the part of the shadow map in view is redrawn each frame: a moved
// caster must leave nothing behind there.
TEST_F(GlFrameTest, ShadowMovesWithItsCaster) {
  BuildStage();
  light_->transform().SetEulerAngles({90, 0, 0});
  MeshRenderer* cube = AddCube({0, 1, 0}, {1, 0, 0, 1});
  Draw();
  const glm::vec3 oldSpot{0, -0.5f, -0.45f}, newSpot{1.5f, -0.5f, -0.45f}, open{-2.5f, -0.5f, 0};
  EXPECT_LT(AtWorld(oldSpot).r, AtWorld(open).r - 0.1f);
  cube->gameObject().transform().SetPosition({1.5f, 1, 0});
  Draw();
  EXPECT_NEAR(AtWorld(oldSpot).r, AtWorld(open).r, 0.06f);
  EXPECT_LT(AtWorld(newSpot).r, AtWorld(open).r - 0.1f);
}

TEST_F(GlFrameTest, RoundMeshesFewPixelsAcrossAreDrawnCoarse) {
  BuildStage(false);
  MeshRenderer* ball = AddCube({0, 0, 0}, {1, 0, 0, 1});
  ball->mesh = "Sphere";
  const int full = int(Mesh::Find("Sphere")->indices.size() / 3);
  const int coarse = int(Mesh::Find("Sphere")->coarse->indices.size() / 3);
  Draw();
  EXPECT_EQ(Graphics::lastFrameStats().triangles, full);
  ball->gameObject().transform().SetLocalScale(glm::vec3(0.1f));
  Draw();
  EXPECT_EQ(Graphics::lastFrameStats().triangles, coarse);
  EXPECT_GT(AtWorld({0, 0, 0}).r, 0.2f);  // still there, over the blue background
}

TEST_F(GlFrameTest, OutlineDrawsAroundTheSilhouette) {
  BuildStage(false);
  auto m = std::make_shared<Material>();
  m->SetColor({1, 0, 0, 1});
  m->SetColor("_OutlineColor", {1, 1, 1, 1});
  m->SetFloat("_OutlineWidth", 40);  // wide enough to find at this small size
  AddCube({0, 0, 0}, {}, m);
  Draw();
  // Just right of the cube's right edge.
  glm::vec3 edge = camera_->WorldToScreenPoint({0.5f, 0, -0.5f});
  glm::vec3 px = At(edge.x + 2, edge.y);
  EXPECT_GT(px.r + px.g + px.b, 2.4f) << px.r << " " << px.g << " " << px.b;
  m->SetFloat("_OutlineWidth", 0);
  Draw();
  px = At(edge.x + 2, edge.y);
  EXPECT_GT(px.b, 0.9f);
}

TEST_F(GlFrameTest, WorldTextShowsAtItsAnchor) {
  BuildStage(false);
  GameObject* label = world_->CreateObject("Label");
  label->transform().SetPosition({0, 0, 0});
  auto* t = label->AddComponent<WorldText>();
  t->text = "8888";
  t->size = 1.0f;
  t->faceCamera = true;
  t->color = {1, 1, 0, 1};
  Draw();
  // Some yellow where the text is, none far from it.
  glm::vec3 s = camera_->WorldToScreenPoint({0, 0, 0});
  int yellow = 0, yellowFar = 0;
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -40; dx <= 40; ++dx) {
      glm::vec3 p = At(s.x + dx, s.y + dy);
      if (p.r > 0.8f && p.g > 0.8f && p.b < 0.3f) ++yellow;
      glm::vec3 q = At(s.x + dx, s.y + dy + 100);
      if (q.r > 0.8f && q.g > 0.8f && q.b < 0.3f) ++yellowFar;
    }
  EXPECT_GT(yellow, 100);
  EXPECT_EQ(yellowFar, 0);
}

TEST_F(GlFrameTest, OverlayQuadsLandInTheirRectangles) {
  BuildStage(false);
  auto tex = Texture::Solid({0, 1, 0, 1}, 4, 4);
  Overlay::Quad({10, 20, 40, 30}, {1, 1, 1, 1}, tex);
  Overlay::Quad({100, 200, 20, 20}, {1, 0, 1, 1});
  Overlay::PushClip({0, 0, 120, 210});  // clips the next quad to its lower-left corner
  Overlay::Quad({110, 205, 30, 30}, {1, 1, 1, 1});
  Overlay::PopClip();
  Draw();
  EXPECT_GT(At(30, 35).g, 0.95f);
  EXPECT_LT(At(30, 35).r, 0.05f);
  EXPECT_GT(At(8, 35).b, 0.95f);  // just outside: background
  EXPECT_GT(At(110, 210).r, 0.95f);
  EXPECT_LT(At(110, 210).g, 0.05f);
  EXPECT_GT(At(115, 207).g, 0.95f);  // inside the clip
  EXPECT_GT(At(130, 230).b, 0.95f);  // clipped away
  // The list is consumed by the frame.
  EXPECT_TRUE(Overlay::batches().empty());
}

// Images and text take two programs: each keeps its own screen mapping when
// the overlay switches between them and back.
TEST_F(GlFrameTest, OverlayImagesAfterTextLandInTheirRectangles) {
  BuildStage(false);
  Overlay::Quad({10, 10, 30, 30}, {1, 0, 0, 1});
  TextRun run;
  run.text = "W";
  run.rect = {60, 10, 60, 60};
  run.size = 50;
  run.color = {1, 1, 1, 1};
  Overlay::Text(run);
  Overlay::Quad({130, 250, 30, 30}, {0, 1, 0, 1});
  Draw();
  EXPECT_GT(At(25, 25).r, 0.95f);
  EXPECT_GT(At(145, 265).g, 0.95f);
  EXPECT_LT(At(145, 265).b, 0.05f);
  EXPECT_GT(At(125, 265).b, 0.95f);  // just outside: background
  int white = 0;                     // the glyph
  for (int y = 10; y < 70; ++y)
    for (int x = 60; x < 120; ++x)
      if (At(float(x), float(y)).g > 0.9f) ++white;
  EXPECT_GT(white, 50);
}

TEST_F(GlFrameTest, ScreenEffectRedrawsThePicture) {
  BuildStage(false);
  AddCube({0, 0, 0}, {1, 0, 0, 1});
  GameObject* fx = world_->CreateObject("Fx");
  auto* effect = fx->AddComponent<ScreenEffect>();
  auto shader = Shader::Find("ScreenCircle");
  ASSERT_NE(shader, nullptr);
  effect->material = std::make_shared<Material>(shader);
  auto& m = *effect->material;
  m.SetFloat("_Center_X", 0.5f);
  m.SetFloat("_Center_Y", 0.5f);
  m.SetFloat("_Sharp", 200);
  m.SetFloat("_Radius", 0.0f);
  Overlay::Quad({0, 0, 10, 10}, {1, 1, 1, 1});  // the UI stays on top of the effect
  Draw();
  EXPECT_LT(glm::length(AtWorld({0, 0, 0})), 0.01f);
  EXPECT_LT(glm::length(At(100, 300)), 0.01f);
  EXPECT_GT(At(5, 5).r, 0.95f);
  EXPECT_EQ(Graphics::lastFrameStats().blits, 1);

  // A small circle around the centre: the cube shows, the corners do not.
  m.SetFloat("_Radius", 0.3f);
  Draw();
  EXPECT_GT(At(kW / 2.0f, kH / 2.0f).r + At(kW / 2.0f, kH / 2.0f).b, 0.5f);
  EXPECT_LT(glm::length(At(2, kH - 2)), 0.01f);

  m.SetFloat("_Radius", 1.0f);
  Draw();
  EXPECT_GT(At(2, kH - 2).b, 0.95f);

  // A material whose shader does not build leaves the picture as it was.
  effect->material = std::make_shared<Material>(
      std::make_shared<Shader>("Broken", "#version 300 es\nnot glsl", "nor this"));
  Draw();
  EXPECT_GT(At(2, kH - 2).b, 0.95f);
  EXPECT_GT(AtWorld({0, 0, 0}).r, 0.4f);
  EXPECT_FALSE(Graphics::SupportsShader(effect->material->shader.get()));
}

TEST_F(GlFrameTest, BlitFromPostRenderHook) {
  struct Darken : Component {
    std::shared_ptr<Material> m;
    void OnPostRender() override { Graphics::Blit(m); }
  };
  BuildStage(false);
  GameObject* go = world_->CreateObject("Post");
  auto* d = go->AddComponent<Darken>();
  d->m = std::make_shared<Material>(Shader::Find("ScreenCircle"));
  d->m->SetFloat("_Radius", 0);
  Draw();
  EXPECT_LT(glm::length(At(2, 2)), 0.01f);
  d->m.reset();  // nothing to draw through: the picture stays
  Draw();
  EXPECT_GT(At(2, 2).b, 0.95f);
}

TEST_F(GlFrameTest, SaveScreenshotWritesThePicture) {
  BuildStage(false);
  Draw();
  std::string path = ::testing::TempDir() + "gl_frame_test_shot.png";
  ASSERT_TRUE(window_->SaveScreenshot(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> data(1 << 20);
  data.resize(std::fread(data.data(), 1, data.size(), f));
  std::fclose(f);
  auto img = Texture::Decode(data);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width(), w_);
  EXPECT_EQ(img->height(), h_);
  // Rows are top first in the file.
  EXPECT_GT(img->GetPixel(2, 2).b, 0.95f);
  EXPECT_FALSE(window_->SaveScreenshot("/nonexistent-dir/x.png"));
}

}  // namespace

namespace {

using namespace engine;

TEST_F(GlFrameTest, SkinnedPartsFollowTheirBonesWithTheirMaterials) {
  BuildStage(false);
  GameObject* body = world_->CreateObject("Body");
  GameObject* arm = world_->CreateObject("ArmL", &body->transform());
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  for (glm::vec4 c : {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(1, 1, 0, 1),
                      glm::vec4(1, 0, 1, 1)}) {
    auto m = std::make_shared<Material>(Shader::Find("Unlit"));
    m->SetColor(c);
    skin->sharedMaterials.push_back(m);
  }
  BodyPart torso;
  torso.material = 2;
  torso.scale = glm::vec3(0.6f);
  BodyPart hand;
  hand.bone = arm;
  hand.material = 3;
  hand.scale = glm::vec3(0.4f);
  skin->parts = {torso, hand};
  arm->transform().SetLocalPosition({-1.5f, 0, 0});
  Draw();
  glm::vec3 t = AtWorld({0, 0, 0}), h = AtWorld({-1.5f, 0, 0});
  EXPECT_GT(t.r, 0.95f);
  EXPECT_GT(t.g, 0.95f);  // material 2: yellow
  EXPECT_GT(h.r, 0.95f);
  EXPECT_GT(h.b, 0.95f);  // material 3: magenta
  // Moving the bone moves the part; recolouring one renderer's instance shows.
  arm->transform().SetLocalPosition({1.5f, 0, 0});
  skin->materials()[3]->SetColor({0, 1, 1, 1});
  Draw();
  EXPECT_GT(AtWorld({-1.5f, 0, 0}).b, 0.95f);  // background again
  glm::vec3 moved = AtWorld({1.5f, 0, 0});
  EXPECT_LT(moved.r, 0.05f);
  EXPECT_GT(moved.g, 0.95f);
}

TEST_F(GlFrameTest, ParticlesAreDrawn) {
  BuildStage(false);
  GameObject* go = world_->CreateObject("Burst");
  go->SetActive(false);
  auto* e = go->AddComponent<ParticleEmitter>();
  e->burstCount = 60;
  e->speed = 0;
  e->gravity = 0;
  e->size = 0.3f;
  e->lifetime = 10;
  e->fadeOut = false;
  e->color = {1, 1, 1, 1};
  e->seed = 3;
  go->SetActive(true);
  Draw();
  ASSERT_FALSE(e->particles().empty());
  // All sit at the emitter: white there.
  glm::vec3 c = AtWorld(e->particles().front().position);
  EXPECT_GT(c.r + c.g + c.b, 1.5f) << c.r << " " << c.g << " " << c.b;
  EXPECT_GE(Graphics::lastFrameStats().instances, int(e->particles().size()));
}

}  // namespace

namespace {

TEST_F(GlFrameTest, AWorldWithNothingToDrawShowsBlackUnderTheOverlay) {
  BuildStage(false);
  Draw();
  ASSERT_GT(At(50, 50).b, 0.95f);
  // A new world without cameras or renderers: last frame's picture must not linger.
  testing_support::TestWorld empty;
  engine::Overlay::Quad({0, 0, 10, 10}, {1, 1, 1, 1});
  empty.Frame();
  window_->Present();
  ASSERT_TRUE(engine::render_internal::ReadFrame(w_, h_, pixels_));
  EXPECT_LT(glm::length(At(50, 50)), 0.01f);
  EXPECT_GT(At(5, 5).r, 0.95f);
  world_->MakeCurrent();
}

}  // namespace
