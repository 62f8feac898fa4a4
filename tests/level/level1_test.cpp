/*
 * Exercises a level's life: laying out its two mineral layers, deepening when the upper one is dug
 * out, restoring depth and workers from a save, and bringing up the next level. Tests set fields
 * between creating a level and running its first frame, since a level without a save lays itself
 * out in that frame, while one with a save waits for LevelInIt. Digging is imitated by destroying
 * blocks, which takes one frame to empty the layer and another for the level to react. Heights are
 * compared in the level's own space, at 0.25 for each layer.
 */
#include "level/level1.h"

#include <gtest/gtest.h>

#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "level/level_fixture.h"
#include "level/worker_spawn.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/screen/screen.h"
#include "transport/ladders.h"

namespace {

using level_test::Children;
using level_test::LevelScene;
using level_test::LocalY;

// An empty or null layer gives false, so a layout that produced no blocks cannot pass as fully
// tagged.
bool AllTagged(engine::GameObject* layer, const std::string& tag) {
  for (engine::GameObject* b : Children(layer))
    if (b->tag != tag) return false;
  return !Children(layer).empty();
}

// Unlike AllTagged, this is true for an empty or null layer, as there is no block to carry the
// tag.
bool NoneTagged(engine::GameObject* layer, const std::string& tag) {
  for (engine::GameObject* b : Children(layer))
    if (b->tag == tag) return false;
  return true;
}

// The index is not checked, so i must be below the number of blocks still in the layer.
EPropType KindOf(engine::GameObject* layer, int i) {
  return Children(layer)[size_t(i)]->GetComponent<Mineral>()->mineralType;
}

// Destroys every block of the current layer (as digging would).
void DigOut(Level1* l) {
  // Children returns a copy of the child list, so destroying inside the loop does not disturb it.
  // The blocks remain children until the end of the next frame, so callers have to run frames
  // before they expect a deeper level.
  for (engine::GameObject* b : Children(l->curMineralLayer.get())) engine::Destroy(b);
}

TEST(Level1, FreshLevelLaysOutTwoLayersAndPricesTheHouse) {
  LevelScene s;
  engine::GameObject* house = s.world().CreateObject("SlaveHouse");
  auto* sh = house->AddComponent<SlaveHouse>();
  Level1* l = s.MakeLevel();
  // The house is attached after the level is created but before its first frame, which is when the
  // layers are laid out and the price is passed on.
  l->slaveHouse = house;
  l->slaveHouseUnlockPrice = 300;
  s.MakePlayerTag();
  s.Frame();

  ASSERT_TRUE(l->curMineralLayer);
  ASSERT_TRUE(l->downMineralLayer);
  EXPECT_FLOAT_EQ(LocalY(l->curMineralLayer), 0.0f);
  // The lower layer sits one block height, 0.25, under the current one.
  EXPECT_FLOAT_EQ(LocalY(l->downMineralLayer), -0.25f);
  EXPECT_EQ(l->curMineralLayer->transform().parent(), &l->transform());
  EXPECT_TRUE(AllTagged(l->curMineralLayer.get(), "ActiveMineral"));
  EXPECT_TRUE(NoneTagged(l->downMineralLayer.get(), "ActiveMineral"));
  EXPECT_EQ(sh->price, 300);
  EXPECT_EQ(sh->CurLevel(), l);
  EXPECT_TRUE(l->curPlayer);
}

// Records the height at which each layer clone's components are created.
class LayerProbe : public engine::Component {
 public:
  // Static, because the layers clone the probe from the template and the test has no pointer to
  // those copies.
  static std::vector<float> createdAt;
  static void Reflect(engine::TypeBuilder<LayerProbe>&) {}
  // This is the world height at the moment of creation, so a clone moved into place afterwards
  // would record the wrong value.
  void OnCreate() override { createdAt.push_back(transform().position().y); }
};
std::vector<float> LayerProbe::createdAt;

TEST(Level1, EveryLayerIsCreatedWhereItBelongs) {
  // A layer cloned at the template's height and moved down after would sweep
  // its blocks through a miner standing on the floor.
  LevelScene s;
  std::string layer = level_test::LayerJson();
  const std::string own = R"({"type": "MineLayer"})";
  // Adds the probe next to the layer's own component, and the altered template is written before
  // the first frame clones it.
  layer.replace(layer.find(own), own.size(), own + R"(, {"type": "LayerProbe"})");
  s.WriteAsset("Prefabs/MineralLayer.json", layer);
  // The list outlives a single test, so entries from an earlier run have to go first.
  LayerProbe::createdAt.clear();
  Level1* l = s.MakeLevel();
  l->transform().SetPosition({4, 2, -1});
  s.MakePlayerTag();
  s.Frame();
  // The level stands at y = 2, so its layers are created at 2 and at 2 - 0.25 = 1.75.
  EXPECT_EQ(LayerProbe::createdAt, (std::vector<float>{2.0f, 1.75f}));
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    DigOut(l);
    s.Frame();
    s.Frame();
    ASSERT_EQ(l->curMineralLayerCount, n);
    // Two clones come from the first layout and one from each deepening, so a layer created twice
    // would show here.
    ASSERT_EQ(LayerProbe::createdAt.size(), size_t(n + 2));
    // After the first deepening the new lower layer is at 2 - 0.25 * 2 = 1.5, and after the third
    // at 2 - 0.25 * 4 = 1.
    EXPECT_FLOAT_EQ(LayerProbe::createdAt.back(), 2.0f - 0.25f * float(n + 1));
  }
}

TEST(Level1, DeepensWhenTheCurrentLayerIsEmptyWithCoinsEveryTwentyFifthLayer) {
  struct Case {
    int before;
    bool coinLayer;
  };
  // The count after deepening decides: 24 becomes 25 and 49 becomes 50, both multiples of 25,
  // while 0 becomes 1 and 25 becomes 26.
  for (Case c : {Case{0, false}, Case{24, true}, Case{25, false}, Case{49, true}}) {
    SCOPED_TRACE(c.before);
    LevelScene s;
    Level1* l = s.MakeLevel();
    // Setting the count directly puts the level one step before the depth of interest, without
    // digging through the layers above.
    l->curMineralLayerCount = c.before;
    s.MakePlayerTag();
    s.Frame();
    engine::GameObject* oldDown = l->downMineralLayer.get();
    engine::GameObject* emptied = l->curMineralLayer.get();
    DigOut(l);
    s.Frame();  // the blocks go at the end of this frame
    s.Frame();  // the empty layer is noticed at the end of this one

    const int n = c.before + 1;
    EXPECT_EQ(l->curMineralLayerCount, n);
    // The former lower layer is promoted as the same object, and a new clone is laid under it.
    EXPECT_EQ(l->curMineralLayer.get(), oldDown);
    EXPECT_TRUE(AllTagged(oldDown, "ActiveMineral"));
    engine::GameObject* fresh = l->downMineralLayer.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NEAR(LocalY(l->downMineralLayer), -0.25f * float(n + 1), 1e-5f);
    EXPECT_TRUE(NoneTagged(fresh, "ActiveMineral"));
    // The template's kinds are Soil, Stone, Wood and Diamonds, so a coin block can only come from
    // the coin layer rule. The comparison also fails if an ordinary layer turns to coins.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(KindOf(fresh, i) == EPropType::Coin, c.coinLayer) << "block " << i;
    // The emptied layer stays where it was, without children.
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->transform().childCount(), 0);
  }
}

TEST(Level1, CoinLayerAtTwentyFiveSitsAtMinusSixAndAHalf) {
  LevelScene s;
  Level1* l = s.MakeLevel();
  l->curMineralLayerCount = 24;
  s.MakePlayerTag();
  s.Frame();
  DigOut(l);
  s.Frames(2);
  EXPECT_EQ(l->curMineralLayerCount, 25);
  // At count 25 the lower layer is the 26th step down: -0.25 * 26 = -6.5.
  EXPECT_FLOAT_EQ(LocalY(l->downMineralLayer), -6.5f);
  EXPECT_EQ(KindOf(l->downMineralLayer.get(), 0), EPropType::Coin);
}

TEST(Level1, NoDeepeningWhileTheGameIsSwitchedOffOrWithoutPlayer) {
  LevelScene s;
  Level1* l = s.MakeLevel();
  s.MakePlayerTag();
  s.Frame();
  GameManager::Instance().gameSwitch = false;
  DigOut(l);
  s.Frames(5);
  EXPECT_EQ(l->curMineralLayerCount, 0);
  // The blocks are gone, so it is the switch alone that holds the level back.
  EXPECT_EQ(l->curMineralLayer->transform().childCount(), 0);

  GameManager::Instance().gameSwitch = true;
  // One frame is enough here, because the layer was emptied while the game was off.
  s.Frame();
  EXPECT_EQ(l->curMineralLayerCount, 1);
}

TEST(Level1, FindsAPlayerCreatedLaterAndDeepensOnlyAfterThat) {
  LevelScene s;
  Level1* l = s.MakeLevel();
  s.Frame();
  ASSERT_FALSE(l->curPlayer);
  DigOut(l);
  s.Frames(3);
  EXPECT_EQ(l->curMineralLayerCount, 0);
  s.MakePlayerTag();
  s.Frame();  // found at the end of this frame; nothing else happens in it
  EXPECT_TRUE(l->curPlayer);
  EXPECT_EQ(l->curMineralLayerCount, 0);
  s.Frame();
  EXPECT_EQ(l->curMineralLayerCount, 1);
}

TEST(Level1, JoystickIsCreatedOncePerRunAsTheUiRootsLastChild) {
  LevelScene s;
  s.world().CreateObject("Panel", &s.uiRoot()->transform());
  Level1* first = s.MakeLevel(1);
  // No frame has run yet, so the joystick is made while the level component is being added.
  ASSERT_TRUE(first->uiJoystick);
  EXPECT_FALSE(GameManager::Instance().uiJoystickSwitch);
  // The panel added before the level and the joystick make two children, with the joystick at
  // index 1.
  EXPECT_EQ(s.uiRoot()->transform().childCount(), 2);
  EXPECT_EQ(s.uiRoot()->transform().GetChild(1), &first->uiJoystick->transform());
  EXPECT_EQ(first->uiJoystick->transform().localScale(), glm::vec3(1.0f));
  glm::vec3 p = first->uiJoystick->transform().position();
  EXPECT_FLOAT_EQ(p.x, float(engine::Screen::width() / 2));
  EXPECT_FLOAT_EQ(p.y, float(engine::Screen::height() / 2));

  // A second level, and a level template replaced later, make none.
  Level1* second = s.MakeLevel(2);
  // The joystick hangs under the UI root and not under the level, so it outlives this level and
  // the third one must not add another.
  engine::Destroy(&first->gameObject());
  s.Frame();
  Level1* third = s.MakeLevel(3);
  EXPECT_FALSE(second->uiJoystick);
  EXPECT_FALSE(third->uiJoystick);
  EXPECT_EQ(s.world().FindComponents<UIJoystick>().size(), 1u);
}

// Builds a save record for one level: n is the layer count, grades holds one entry per worker, and
// spot is shared by all of them. The house price is 120 and the next level's price 900, the values
// the load tests look for.
LevelSaveDate SavedLevel(int n, std::vector<int> grades, glm::vec3 spot) {
  LevelSaveDate d;
  d.buildingDate = {7};
  d.slaveHouseDate = 120;
  d.allSlaveDate = std::move(grades);
  // Sized from d.allSlaveDate because grades has been moved from. Grades and positions are matched
  // by index, so both lists need the same length.
  d.allSlavePosition.assign(d.allSlaveDate.size(), spot);
  d.curMineralLayerCount = n;
  d.nextLevelMoney = 900;
  return d;
}

TEST(Level1, LoadedLevelRebuildsLayersAndWorkersAtTheSavedDepth) {
  LevelScene s;
  engine::GameObject* house = s.world().CreateObject("SlaveHouse");
  house->transform().SetPosition({3, 0.5f, 6});
  auto* sh = house->AddComponent<SlaveHouse>();
  engine::GameObject* pass = s.world().CreateObject("Passageway");
  auto* pw = pass->AddComponent<Passageway>();
  GameCfg cfg;
  // The key is the level's id, and MakeLevel gives id 1 unless told otherwise.
  cfg.levelsDate.Add(1, SavedLevel(4, {1, 3}, glm::vec3(3, 2.0f, 6)));
  s.SetSave(cfg);

  Level1* l = s.MakeLevel();
  l->slaveHouse = house;
  l->passageway = pass;
  s.MakePlayerTag();
  s.Frame();
  // A saved game exists: the first frame leaves the layout to the load.
  EXPECT_FALSE(l->curMineralLayer);
  l->LevelInIt();

  EXPECT_EQ(l->curMineralLayerCount, 4);
  // Four layers down is 4 * -0.25 = -1, with the next one at -1.25.
  EXPECT_FLOAT_EQ(LocalY(l->curMineralLayer), -1.0f);
  EXPECT_FLOAT_EQ(LocalY(l->downMineralLayer), -1.25f);
  EXPECT_TRUE(AllTagged(l->curMineralLayer.get(), "ActiveMineral"));
  EXPECT_EQ(sh->price, 120);
  EXPECT_EQ(pw->price, 900);

  ASSERT_EQ(l->allSlave.size(), 2u);
  const int grades[] = {1, 3};
  for (size_t j = 0; j < 2; ++j) {
    engine::GameObject* w = l->allSlave[j].get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tag, "Worker");
    EXPECT_EQ(w->name, "Worker");
    EXPECT_EQ(w->layer, 6);
    // The world has no ground here, so the worker is placed at the house's x and z with height 2.
    // The saved point has the same coordinates, which is why this test cannot tell the two apart.
    EXPECT_EQ(w->transform().position(), glm::vec3(3, 2, 6));
    Player* p = w->GetComponent<Player>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HasBrain());
    EXPECT_EQ(p->curState, EBehaviourState::MoveToLadder);
    EXPECT_EQ(p->curAttribute.CurGrade(), grades[j]);
    EXPECT_EQ(p->Level(), l);
  }
}

// Workers are not the level's children; a level that goes (a world replaced
// by the next) takes its workers with it, or they would stay in the next
// world's ground.
TEST(Level1, ADestroyedLevelTakesItsWorkersWithIt) {
  LevelScene s;
  GameCfg cfg;
  cfg.levelsDate.Add(1, SavedLevel(4, {1, 3}, glm::vec3(3, 2.0f, 6)));
  s.SetSave(cfg);
  Level1* l = s.MakeLevel();
  Level1* other = s.MakeLevel(2);
  s.MakePlayerTag();
  s.Frame();
  l->LevelInIt();
  ASSERT_EQ(l->Workers().size(), 2u);
  // This worker belongs to the other level and has to survive, so a cleanup that removed workers
  // by tag would fail the test.
  engine::Handle<engine::GameObject> kept = SpawnWorker(*other, 1, {0, 2, 0});
  // Copied because the level's own list goes away with the level, while these handles can still be
  // asked whether their workers exist.
  std::vector<engine::Handle<engine::GameObject>> workers(l->allSlave);
  engine::Destroy(&l->gameObject());
  s.Frames(2);
  for (const auto& w : workers) EXPECT_FALSE(w);
  EXPECT_EQ(LevelScene::CountWithTag(s.world(), "Worker"), 1);
  EXPECT_TRUE(kept);
}

TEST(Level1, RestoredWorkersStandOnWalkableGroundAtHeightTwo) {
  // The saved height is never used; a saved point with nothing walkable
  // under it (over the pit, or over nothing) gives way to the worker house.
  enum Under { kGrass, kBlock, kNothing };
  struct Case {
    Under under;
    glm::vec3 want;
  };
  // Over walkable ground the saved x and z are kept and only the height 9 becomes 2. In the other
  // two cases the house's x and z are used, again at height 2.
  for (Case c : {Case{kGrass, {-4, 2, 1.5f}}, Case{kBlock, {3, 2, 6}}, Case{kNothing, {3, 2, 6}}}) {
    SCOPED_TRACE(int(c.under));
    LevelScene s;
    engine::GameObject* house = s.world().CreateObject("SlaveHouse");
    house->transform().SetPosition({3, 0.5f, 6});
    if (c.under != kNothing) {
      engine::GameObject* ground = s.world().CreateObject("Ground");
      ground->transform().SetPosition({-4, 0.5f, 1.5f});
      ground->AddComponent<engine::BoxCollider>();
      // The collider alone makes ground that can be hit but not walked on; the NavSurface is what
      // separates kGrass from kBlock.
      if (c.under == kGrass) ground->AddComponent<engine::NavSurface>();
    }
    GameCfg cfg;
    cfg.levelsDate.Add(1, SavedLevel(0, {2}, glm::vec3(-4, 9.0f, 1.5f)));
    s.SetSave(cfg);
    Level1* l = s.MakeLevel();
    l->slaveHouse = house;
    s.Frame();
    l->LevelInIt();
    ASSERT_EQ(l->allSlave.size(), 1u);
    EXPECT_EQ(l->allSlave[0]->transform().position(), c.want);
  }
}

TEST(Level1, LevelMissingFromTheSaveIsLaidOutFresh) {
  LevelScene s;
  engine::GameObject* house = s.world().CreateObject("SlaveHouse");
  auto* sh = house->AddComponent<SlaveHouse>();
  GameCfg cfg;
  cfg.levelsDate.Add(1, SavedLevel(6, {}, glm::vec3(0)));
  s.SetSave(cfg);
  // The save knows only level 1, so nothing is found for id 2 and the level falls back to a fresh
  // layout.
  Level1* l = s.MakeLevel(2);
  l->slaveHouse = house;
  l->slaveHouseUnlockPrice = 450;
  l->curMineralLayerCount = 0;
  s.Frame();
  l->LevelInIt();
  EXPECT_EQ(l->curMineralLayerCount, 0);
  EXPECT_FLOAT_EQ(LocalY(l->curMineralLayer), 0.0f);
  EXPECT_FLOAT_EQ(LocalY(l->downMineralLayer), -0.25f);
  // The price comes from the level's own unlock price, not from the 120 stored for level 1.
  EXPECT_EQ(sh->price, 450);
}

TEST(Level1, RebuildWithoutAnySaveLaysOutAFreshLevelOnce) {
  LevelScene s;
  engine::GameObject* house = s.world().CreateObject("SlaveHouse");
  auto* sh = house->AddComponent<SlaveHouse>();
  Level1* l = s.MakeLevel(2, false);
  l->slaveHouse = house;
  l->slaveHouseUnlockPrice = 80;
  // As a passageway paid before the first save does: activate, then rebuild.
  l->gameObject().SetActive(true);
  // The rebuild runs before the level's first frame, so that frame has to notice that the layers
  // already exist.
  l->LevelInIt();
  ASSERT_TRUE(l->curMineralLayer);
  EXPECT_EQ(sh->price, 80);
  s.Frame();  // the first frame must not lay out a second pair of layers
  int layers = 0;
  // Buried items are children of the level too, so only children with a MineLayer are counted.
  for (engine::GameObject* c : Children(&l->gameObject()))
    layers += c->GetComponent<MineLayer>() != nullptr;
  EXPECT_EQ(layers, 2);
  EXPECT_FLOAT_EQ(LocalY(l->curMineralLayer), 0.0f);
  EXPECT_FLOAT_EQ(LocalY(l->downMineralLayer), -0.25f);
}

TEST(Level1, SaveWithoutALevelTableInitialisesTheBlocksFractureBodies) {
  LevelScene s;
  engine::GameObject* house = s.world().CreateObject("SlaveHouse");
  auto* sh = house->AddComponent<SlaveHouse>();
  sh->price = 55;
  GameCfg cfg;
  s.SetSave(cfg);
  Level1* l = s.MakeLevel();
  l->slaveHouse = house;
  l->slaveHouseUnlockPrice = 300;
  s.Frame();
  // Called directly with the save and false, this path lays out the layers and prepares the
  // fracture bodies of the current layer only.
  l->LevelInItFrom(&GameCfgMgr::Instance().cfgs.front(), false);
  ASSERT_TRUE(l->curMineralLayer);
  ASSERT_TRUE(l->downMineralLayer);
  for (engine::GameObject* b : Children(l->curMineralLayer.get())) {
    // Exactly one, so a second initialisation of the same block would fail the test.
    EXPECT_EQ(b->GetComponent<Fracture>()->initCount, 1);
    EXPECT_EQ(b->tag, "ActiveMineral");
  }
  for (engine::GameObject* b : Children(l->downMineralLayer.get()))
    EXPECT_FALSE(b->GetComponent<Fracture>()->initialized());
  EXPECT_EQ(sh->price, 55);  // this path does not price the house
}

TEST(Level1, PaidPassagewayBringsUpTheNextLevelInTheSameCall) {
  // A price of 0 means the passageway is already paid; 250 still has to be paid, so the next level
  // stays down.
  for (int nextPrice : {0, 250}) {
    SCOPED_TRACE(nextPrice);
    LevelScene s;
    Level1* next = s.MakeLevel(2, false);
    engine::GameObject* pass = s.world().CreateObject("Passageway");
    auto* pw = pass->AddComponent<Passageway>();
    // Loading level 1 replaces this with the saved price. If 5000 remained, the next level would
    // not open in the case of price 0.
    pw->price = 5000;  // as the scene sets it
    pw->nextLevel = &next->gameObject();
    GameCfg cfg;
    LevelSaveDate first = SavedLevel(3, {}, glm::vec3(0));
    first.nextLevelMoney = nextPrice;
    cfg.levelsDate.Add(1, first);
    // The next level has its own saved depth, so a count of 9 proves it was loaded from its record
    // and not just activated.
    cfg.levelsDate.Add(2, SavedLevel(9, {}, glm::vec3(0)));
    s.SetSave(cfg);
    Level1* l = s.MakeLevel(1);
    l->passageway = pass;
    s.Frame();
    l->LevelInIt();
    // No frame runs after LevelInIt, so activation and layout must both be finished when the call
    // returns.
    EXPECT_EQ(next->gameObject().activeSelf(), nextPrice == 0);
    EXPECT_EQ(next->curMineralLayerCount, nextPrice == 0 ? 9 : 0);
    EXPECT_EQ(bool(next->curMineralLayer), nextPrice == 0);
  }
}

TEST(Level1, FirstFrameHidesTheLadderColumn) {
  LevelScene s;
  engine::GameObject* column = s.world().CreateObject("Ladders");
  Level1* l = s.MakeLevel();
  // The column is an object of its own outside the level, reached only through this field.
  l->ladder = column->AddComponent<Ladders>();
  s.Frame();
  EXPECT_FALSE(column->activeSelf());
}

TEST(LevelManager, KeepsOnlyTheNewestManager) {
  LevelScene s;
  engine::GameObject* a = s.world().CreateObject("A");
  LevelManager* first = a->AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::instance.get(), first);
  engine::GameObject* b = s.world().CreateObject("B");
  LevelManager* second = b->AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::instance.get(), second);
  // The older component is removed during this frame, while its object A stays and can still be
  // queried.
  s.Frame();
  EXPECT_EQ(a->GetComponent<LevelManager>(), nullptr);
  EXPECT_NE(b->GetComponent<LevelManager>(), nullptr);
}

}  // namespace

// Registers the probe as a component type, since the layer template refers to it by the name
// LayerProbe.
QUARRY_COMPONENT(LayerProbe);
