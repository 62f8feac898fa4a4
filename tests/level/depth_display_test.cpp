/*
 * Checks that three kinds of scenery follow Level1::curMineralLayerCount: the dirt pit, a
 * stretching post and a cover with air walls. The tests build their objects in a fresh LevelScene,
 * write the count by hand, run frames and read back transforms, texture offsets, label text and
 * enabled flags. No player exists in these scenes, so Level1 does not deepen by itself and the
 * written count stands until a test changes it.
 */
#include "level/depth_display.h"

#include <gtest/gtest.h>

#include "level/level_fixture.h"
#include "platform/render/render.h"

namespace {

using level_test::LevelScene;

// The pit scenery as DirtController expects it: child 1 the wall column
// (its first child draws the dirt wall with material 1), child 2 the floor
// platform with the layer number, child 3 the air wall.
struct Scenery {
  Level1* level;
  DirtController* dirt;
  engine::GameObject* column;
  engine::GameObject* wall;
  engine::GameObject* platform;
  engine::GameObject* airWall;
  engine::WorldText* text;
};

// Builds the pit under an inactive root and activates it last, so DirtController starts with its
// children, their renderers, the label and the level parent already in place. `airWallActive` is
// the state the controller finds, which it may have to undo.
Scenery MakeScenery(LevelScene& s, int n, bool airWallActive) {
  Scenery sc{};
  sc.level = s.MakeLevel();
  sc.level->curMineralLayerCount = n;
  auto make = [&s](const char* name, engine::GameObject* parent) {
    return s.world().CreateObject(name, parent ? &parent->transform() : nullptr);
  };
  engine::GameObject* root = s.world().CreateObject("Pit");
  root->SetActive(false);
  root->transform().SetParent(&sc.level->transform(), false);
  // Ground takes child index 0, which puts the wall column, the platform and the air wall at
  // indices 1, 2 and 3. Creating these in another order would hand the controller the wrong
  // objects.
  make("Ground", root);
  sc.column = make("DirtWall", root);
  sc.wall = make("Wall", sc.column);
  auto* wr = sc.wall->AddComponent<engine::MeshRenderer>();
  auto plain = std::make_shared<engine::Material>();
  // Two slots are filled because the tests read index 1; a single material would leave nothing
  // there.
  wr->sharedMaterials = {plain, plain};
  sc.platform = make("Platform", root);
  sc.platform->transform().SetPosition({1, -0.5f, -3});
  auto* pr = sc.platform->AddComponent<engine::MeshRenderer>();
  pr->sharedMaterials = {plain, plain};
  sc.text = make("Number", sc.platform)->AddComponent<engine::WorldText>();
  sc.airWall = make("AirWall", root);
  sc.airWall->SetActive(airWallActive);
  sc.dirt = root->AddComponent<DirtController>();
  root->SetActive(true);
  return sc;
}

glm::vec2 WallOffset(const Scenery& sc) {
  return sc.wall->GetComponent<engine::MeshRenderer>()->materials()[1]->GetTextureOffset(
      "_MainTex");
}
glm::vec2 WallScale(const Scenery& sc) {
  return sc.wall->GetComponent<engine::MeshRenderer>()->materials()[1]->GetTextureScale("_MainTex");
}
glm::vec2 PlatformOffset(const Scenery& sc) {
  return sc.platform->GetComponent<engine::MeshRenderer>()->materials()[1]->GetTextureOffset(
      "_MainTex");
}

TEST(DirtController, FollowsTheDepth) {
  struct Case {
    int n;
    bool airWallBefore;
    float columnY;
    glm::vec2 wallOffset;
    glm::vec2 platformOffset;
    bool airWall;
  };
  // The column's y scale is half the count, and the offsets alternate with its parity: even counts
  // give 0.5 on the wall and 0 on the platform, odd ones 1.0 and 0.5. At 3 layers that is scale
  // 1.5 and offsets 1.0 and 0.5. The first two rows start with the air wall on, so it must also be
  // switched off.
  const Case cases[] = {
      {0, true, 0.0f, {0, 0.5f}, {0, 0.0f}, false},
      {3, true, 1.5f, {0, 1.0f}, {0, 0.5f}, false},  // a save loaded into a fresh scene
      {5, false, 2.5f, {0, 1.0f}, {0, 0.5f}, false},
      {8, false, 4.0f, {0, 0.5f}, {0, 0.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    LevelScene s;
    Scenery sc = MakeScenery(s, c.n, c.airWallBefore);
    s.Frame();
    EXPECT_EQ(sc.dirt->layerCount, c.n);
    EXPECT_FLOAT_EQ(sc.column->transform().localScale().y, c.columnY);
    EXPECT_EQ(WallOffset(sc), c.wallOffset);
    EXPECT_EQ(WallScale(sc), glm::vec2(0.5f, c.columnY));
    EXPECT_EQ(PlatformOffset(sc), c.platformOffset);
    glm::vec3 p = sc.platform->transform().position();
    // One layer is 0.25 high, so at 8 layers the platform stands at -0.5 - 2.0 = -2.5.
    EXPECT_FLOAT_EQ(p.y, -0.5f - 0.25f * float(c.n));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_EQ(sc.text->text, std::to_string(c.n));
    EXPECT_EQ(sc.airWall->activeSelf(), c.airWall);
  }
}

TEST(DirtController, RedoesItsWorkWhenTheLevelDeepens) {
  LevelScene s;
  Scenery sc = MakeScenery(s, 7, false);
  s.Frame();
  EXPECT_FALSE(sc.airWall->activeSelf());
  // The step from 7 to 8 is where the air wall comes on, and the controller has to notice it in a
  // scene that is already running.
  sc.level->curMineralLayerCount = 8;
  s.Frame();
  EXPECT_TRUE(sc.airWall->activeSelf());
  EXPECT_EQ(sc.text->text, "8");
  EXPECT_FLOAT_EQ(sc.platform->transform().position().y, -2.5f);
}

TEST(DynamicBlock, GrowsDownwardsPastTheSecondLayer) {
  struct Case {
    int n;
    float dy;  // scale change, in layers
  };
  // Zero layers leave the post as authored; from one layer on the change is the count minus 2, so
  // a single layer shortens the post.
  for (Case c : {Case{0, 0}, Case{1, -1}, Case{2, 0}, Case{10, 8}}) {
    SCOPED_TRACE(c.n);
    LevelScene s;
    Level1* l = s.MakeLevel();
    l->curMineralLayerCount = c.n;
    engine::GameObject* post = s.world().CreateObject("Post", &l->transform());
    post->transform().SetLocalScale({0.2f, 2.0f, 0.2f});
    post->transform().SetLocalPosition({1, 0.5f, 1});
    post->AddComponent<DynamicBlock>();
    s.Frame();
    EXPECT_FLOAT_EQ(post->transform().localScale().y, 2.0f + 0.25f * c.dy);
    // The centre moves by half the scale change, which keeps the top of a unit-high mesh still. At
    // 10 layers the scale is 4 and the centre -0.5, so the top is at 1.5, the same as 0.5 + 1.0 at
    // the start.
    EXPECT_FLOAT_EQ(post->transform().localPosition().y, 0.5f - 0.125f * c.dy);
    EXPECT_FLOAT_EQ(post->transform().localScale().x, 0.2f);
  }
}

TEST(WallVisionCover, MovesDownAndEnablesItsWallsForGood) {
  LevelScene s;
  Level1* l = s.MakeLevel();
  engine::GameObject* cover = s.world().CreateObject("Cover", &l->transform());
  cover->transform().SetPosition({0, 0.3f, 2});
  auto* text =
      s.world().CreateObject("Number", &cover->transform())->AddComponent<engine::WorldText>();
  engine::GameObject* wallObj = s.world().CreateObject("Air", &cover->transform());
  auto* wall = wallObj->AddComponent<engine::BoxCollider>();
  wall->SetEnabled(false);
  auto* wvc = cover->AddComponent<WallVisionCover>();
  wvc->airWalls = {wall};

  // Every physics step; three frames hold at least one.
  l->curMineralLayerCount = 1;
  s.Frames(3);
  EXPECT_EQ(text->text, "1");
  EXPECT_FLOAT_EQ(cover->transform().position().y, 0.05f);
  EXPECT_FALSE(wall->enabled());

  // Five layers are enough to enable the wall, while one was not.
  l->curMineralLayerCount = 5;
  s.Frames(3);
  EXPECT_EQ(text->text, "5");
  EXPECT_FLOAT_EQ(cover->transform().position().y, 0.3f - 1.25f);
  EXPECT_TRUE(wall->enabled());

  // Back at zero the cover returns to 0.3, so its height comes from the starting position and not
  // from accumulated steps, yet the wall stays enabled.
  l->curMineralLayerCount = 0;
  s.Frames(3);
  EXPECT_TRUE(wall->enabled());
  EXPECT_FLOAT_EQ(cover->transform().position().y, 0.3f);
}

}  // namespace
