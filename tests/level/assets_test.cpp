// The shipped templates and the game scene keep the structure the level and
// character code relies on.
#include <gtest/gtest.h>

#include <set>

#include "characters/camera_move.h"
#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "core/game_manager.h"
#include "economy/structure_group.h"
#include "level/depth_display.h"
#include "level/dirt_effect.h"
#include "level/fracture.h"
#include "level/level1.h"
#include "level/level_fixture.h"
#include "level/mineral.h"
#include "level/world_select.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/render/render.h"

namespace {

// The real asset root, with fresh services and an empty save folder.
class RealAssets : public ::testing::Test {
 protected:
  // The save path is moved to an empty folder, so that no save on the machine can change what the
  // scene builds, and the old path is kept for TearDown. Clearing the cache makes the templates
  // load anew instead of reusing what an earlier test left there.
  void SetUp() override {
    level_test::ResetServices();
    data_ = level_test::Scratch("data");
    std::filesystem::create_directories(data_);
    previousData_ = engine::Files::persistentDataPath();
    engine::Files::SetPersistentDataPath(data_.string());
    engine::Resources::ClearCache();
  }
  void TearDown() override {
    level_test::ResetServices();
    engine::Files::SetPersistentDataPath(previousData_);
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(data_, ec);
  }
  testing_support::TestWorld w;
  std::filesystem::path data_;
  std::string previousData_;
};

// Goes through every block of the layer, because one block without its parts would only show up
// when a player digs that one. The block's own collider must be solid, since characters stand on
// it, while the one on its fragments child must be a trigger.
TEST_F(RealAssets, MineralLayerBlocksCarryWhatDiggingNeeds) {
  engine::GameObject* layer = engine::Resources::LoadTemplate("Prefabs/MineralLayer");
  ASSERT_NE(layer, nullptr);
  ASSERT_GT(layer->transform().childCount(), 0);
  std::set<EPropType> kinds;
  for (engine::Transform* t : layer->transform().children()) {
    engine::GameObject& b = t->gameObject();
    auto* m = b.GetComponent<Mineral>();
    ASSERT_NE(m, nullptr) << b.name;
    // Gathers the distinct kinds over the whole layer, so the checks after the loop ask for at
    // least four of them wherever they lie, and for no coin among them.
    kinds.insert(m->mineralType);
    EXPECT_NE(b.GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_FALSE(b.GetComponent<engine::BoxCollider>()->isTrigger) << "a lower layer is the floor";
    EXPECT_NE(b.GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_NE(b.GetComponent<Fracture>(), nullptr);
    auto* frag = b.GetComponentInChildren<DirtFrags>(true);
    ASSERT_NE(frag, nullptr) << b.name;
    EXPECT_TRUE(frag->GetComponent<engine::BoxCollider>()->isTrigger);
    ASSERT_TRUE(m->effect) << b.name;
    EXPECT_NE(m->effect->GetComponent<DirtEffect>(), nullptr);
  }
  EXPECT_GE(kinds.size(), 4u) << "a layer mixes the item kinds";
  EXPECT_EQ(kinds.count(EPropType::Coin), 0u) << "coin layers are made by the level";
  // Looks only at the effect of the first block: each chunk in it needs a body of its own for
  // physics to move it.
  for (engine::Transform* chunk : layer->transform()
                                      .GetChild(0)
                                      ->gameObject()
                                      .GetComponent<Mineral>()
                                      ->effect->transform()
                                      .children())
    EXPECT_NE(chunk->gameObject().GetComponent<engine::Rigidbody>(), nullptr);
}

TEST_F(RealAssets, CharacterTemplatesHaveTheirParts) {
  engine::GameObject* p = engine::Resources::LoadTemplate("Prefabs/Player/Player");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag, "Player");
  auto* player = p->GetComponent<Player>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->IsPlayer());
  EXPECT_NE(player->playerColor, player->workerColor);
  // The shovel must be there but start hidden. It hangs on the character's root and not on the
  // body, which is the first child, so replacing the body leaves it in place.
  ASSERT_TRUE(player->shovel);
  EXPECT_FALSE(player->shovel->activeSelf());
  EXPECT_EQ(player->shovel->transform().parent(), &p->transform()) << "the body swap keeps it";
  EXPECT_NE(p->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_NE(p->GetComponent<engine::CharacterMover>(), nullptr);
  EXPECT_NE(p->GetComponent<engine::NavAgent>(), nullptr);
  EXPECT_NE(p->GetComponentInChildren<engine::WorldText>(true), nullptr);

  // The body is found by its position as first child, so the order of children in the template
  // matters. Its animator and skin must sit on that same object, and each rig name is looked up
  // from there.
  engine::GameObject& body = p->transform().GetChild(0)->gameObject();
  EXPECT_NE(body.GetComponent<engine::Animator>(), nullptr);
  auto* skin = body.GetComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  EXPECT_GE(skin->sharedMaterials.size(), 4u);
  for (const char* limb : engine::Animator::kRigNames)
    EXPECT_NE(body.transform().Find(limb), nullptr) << limb;

  engine::GameObject* b2 = engine::Resources::LoadTemplate("Prefabs/Player/Body2");
  ASSERT_NE(b2, nullptr);
  EXPECT_NE(b2->GetComponent<engine::Animator>(), nullptr);
  ASSERT_NE(b2->GetComponentInChildren<engine::SkinnedMeshRenderer>(true), nullptr);
  // The second body is held to the same minimum of four materials as the first, but its skin may
  // sit on a child object, so it is searched for below the root.
  EXPECT_GE(b2->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)->sharedMaterials.size(),
            4u);
}

TEST_F(RealAssets, JoystickTemplateFollowsTheFinger) {
  engine::GameObject* j = engine::Resources::LoadTemplate("Prefabs/Uis/UIJoystick");
  ASSERT_NE(j, nullptr);
  auto* js = j->GetComponent<UIJoystick>();
  ASSERT_NE(js, nullptr);
  EXPECT_EQ(js->type, JoystickType::FollowMove);
  ASSERT_TRUE(js->background);
  ASSERT_TRUE(js->thumb);
  // As a child of the background the thumb moves along with it, so its offset can be kept relative
  // to the background wherever that is put.
  EXPECT_EQ(js->thumb->transform().parent(), &js->background->transform());
  EXPECT_NE(j->GetComponent<engine::Image>(), nullptr) << "its own element takes the drags";
}

TEST_F(RealAssets, EveryLevelTheWinPanelLoadsExists) {
  ASSERT_GE(worlds::Count(), 2) << "the worlds shipped";
  // Worlds are numbered from 1, so the loop includes Count() itself. Names come from TemplateName
  // rather than a list here, so raising the count without shipping a template fails this test.
  // Each template needs both a Level1 and a LevelManager somewhere in it.
  for (int w = 1; w <= worlds::Count(); ++w) {
    const std::string name = worlds::TemplateName(w);
    engine::GameObject* t = engine::Resources::LoadTemplate("Prefabs/Levels/" + name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_NE(t->GetComponentInChildren<Level1>(true), nullptr) << name;
    EXPECT_NE(t->GetComponentInChildren<LevelManager>(true), nullptr) << name;
  }
}

TEST_F(RealAssets, GameSceneWiresThePitThePlayerTheCameraAndTheJoystick) {
  // Loads the real scene rather than single templates, because the links between pit, player,
  // camera and joystick exist only once it is running.
  w->LoadScene(1);
  w.Frames(8);  // a scene activates a few frames after the request
  engine::GameObject* player = w->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name, "Player");
  engine::GameObject* cam = w->FindWithTag("MainCamera");
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->GetComponent<CameraMove>(), nullptr);

  engine::GameObject* ui = UiManager::Instance().uisRoot.get();
  ASSERT_NE(ui, nullptr);
  ASSERT_GT(ui->transform().childCount(), 0);
  EXPECT_NE(ui->transform().GetChild(0)->gameObject().GetComponent<UIJoystick>(), nullptr)
      << "the joystick must be the UI root's first child";

  engine::GameObject* levelRoot = UiManager::Instance().levelsRoot.get();
  ASSERT_NE(levelRoot, nullptr);
  Level1* level = levelRoot->GetComponentInChildren<Level1>();
  ASSERT_NE(level, nullptr);
  // The manager's first level must be the very object found under the levels root, not a second
  // copy.
  EXPECT_EQ(LevelManager::instance->levels.front().get(), level);
  // The save folder is empty, so the level has to build its own layer of blocks, and the depth
  // text further down has to read "0".
  ASSERT_TRUE(level->curMineralLayer) << "no save: a fresh pit";
  EXPECT_GT(level->curMineralLayer->transform().childCount(), 0);
  EXPECT_TRUE(level->structureGroup);

  auto* dirt = level->gameObject().GetComponentInChildren<DirtController>();
  ASSERT_NE(dirt, nullptr);
  EXPECT_TRUE(dirt->dirtPlatform);
  EXPECT_TRUE(dirt->layerText);
  EXPECT_NE(dirt->dirtMaterials, nullptr);
  // The wall must be linked but switched off at the start; an active one would already block the
  // way in a fresh pit.
  ASSERT_TRUE(dirt->airWall);
  EXPECT_FALSE(dirt->airWall->activeSelf());
  EXPECT_EQ(dirt->layerText->text, "0");
  auto* cover = level->gameObject().GetComponentInChildren<WallVisionCover>();
  ASSERT_NE(cover, nullptr);
  EXPECT_FALSE(cover->airWalls.empty());
  // A list that is not empty can still hold links that lead nowhere, so each entry is checked as
  // well.
  for (auto& wall : cover->airWalls) EXPECT_TRUE(wall);

  // The player starts on the landing, in front of the blocks.
  glm::vec3 at = player->transform().position();
  // The bound lies on the z axis: a start at -2.5 or beyond would put the player too close to the
  // blocks or over them.
  EXPECT_LT(at.z, -2.5f);
}

}  // namespace
