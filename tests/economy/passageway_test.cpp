// Opening the passageway: the next level is switched on and set up, fresh or
// from the save.
#include <gtest/gtest.h>

#include "economy/slave_house_fixture.h"

namespace {

using economy_test::EconomyScene;

// Counts only direct children that are not already marked for destruction, so a layer on its way
// out does not hide or fake a second layout.
int LayerClones(const Level1& l) {
  int n = 0;
  for (engine::Transform* c : l.transform().children())
    if (c->gameObject().name == "MineralLayer(Clone)" && !c->gameObject().destroyPending()) ++n;
  return n;
}

// Reads the first non-trigger box and ignores trigger boxes. With no solid box at all the answer
// is also false; ClosingAgainHidesTheNextLevel is the test that needs a true here.
bool SolidOn(Passageway& p) {
  for (auto* box : p.gameObject().GetComponents<engine::BoxCollider>())
    if (!box->isTrigger) return box->enabled();
  return false;
}

// A saved game in memory whose first level has the given passageway price.
void SaveWithFirstLevel(int nextLevelMoney, int layers = 3) {
  GameCfg g;
  LevelSaveDate d;
  d.buildingDate = {0};
  d.slaveHouseDate = 60;
  // The key is the id that AddLevels gives Mine1. Mine2 has id 2, so this save holds no entry for
  // it.
  d.curMineralLayerCount = layers;
  d.nextLevelMoney = nextLevelMoney;
  g.levelsDate.Add(1, d);
  GameCfgMgr::Instance().cfgs = {g};
}

TEST(PassagewayOpening, PayingBeforeAnySaveOpensTheNextLevelAsAFreshOne) {
  EconomyScene scene;
  Level1* first = scene.AddLevels(2);
  scene.Frame();
  Level1* second = scene.LevelNamed("Mine2");
  ASSERT_NE(second, nullptr);
  ASSERT_FALSE(second->gameObject().activeSelf());
  // With no save in memory, the second level can only be set up from its own defaults.
  ASSERT_TRUE(GameCfgMgr::Instance().cfgs.empty());

  Passageway* passage = EconomyScene::PassageOf(*first);
  EconomyScene::SetMoney(1000);
  scene.PayAll(*passage, *scene.playerCollider);
  ASSERT_EQ(passage->price, 0);
  EXPECT_TRUE(passage->buyState);
  EXPECT_TRUE(second->gameObject().activeSelf());
  EXPECT_FALSE(passage->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(passage->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_FALSE(SolidOn(*passage));

  // The frames after the opening give a second layout the chance to appear: payment and the
  // level's own first frame must not both lay it out.
  scene.Frames(3);
  // Laid out exactly once: the current layer at the top and the one below it.
  EXPECT_EQ(LayerClones(*second), 2);
  ASSERT_TRUE(second->curMineralLayer);
  EXPECT_FLOAT_EQ(second->curMineralLayer->transform().localPosition().y, 0.0f);
  // The count is 0 although two clones exist, so it is not the number of layers on show.
  EXPECT_EQ(second->curMineralLayerCount, 0);
  EXPECT_EQ(EconomyScene::HouseOf(*second)->price, second->slaveHouseUnlockPrice);
}

// Matches the name an instantiated prefab gets, and skips entries of the list that are empty.
bool WinPanelOpen() {
  for (const auto& ui : UiManager::Instance().GetUIList())
    if (ui && ui->name == "UIWinPanel(Clone)") return true;
  return false;
}

TEST(PassagewayOpening, PayingOffTheLastPassagewayOpensTheWinPanelOnly) {
  EconomyScene scene;
  Level1* first = scene.AddLevels(2);
  scene.Frame();
  // Enough for both passageways, so each PayAll stops because the price is 0 and not because the
  // wallet is.
  EconomyScene::SetMoney(5000);
  scene.PayAll(*EconomyScene::PassageOf(*first), *scene.playerCollider);
  scene.Frames(2);
  EXPECT_FALSE(WinPanelOpen()) << "a passageway to another mine does not end the world";

  Level1* last = scene.LevelNamed("Mine2");
  ASSERT_TRUE(last && last->gameObject().activeInHierarchy());
  // Mine2 ends the chain, so LevelJson gave its passageway no nextLevel.
  Passageway* end = EconomyScene::PassageOf(*last);
  scene.PayAll(*end, *scene.playerCollider);
  ASSERT_EQ(end->price, 0);
  EXPECT_TRUE(WinPanelOpen());
  // Restoring a save in which it was paid already opens nothing.
  UiManager::Instance().GetUIList().clear();
  // The list was emptied first, since the panel from the payment would otherwise still be found.
  // InIt(0) reaches the paid state without an instalment.
  end->InIt(0);
  scene.Frames(2);
  EXPECT_FALSE(WinPanelOpen());
}

TEST(PassagewayOpening, ASaveLandingBeforeTheNewLevelsFirstFrameStillLaysItOut) {
  EconomyScene scene;
  Level1* first = scene.AddLevels(2);
  scene.Frame();
  Level1* second = scene.LevelNamed("Mine2");
  Passageway* passage = EconomyScene::PassageOf(*first);
  passage->InIt(0);
  ASSERT_TRUE(second->gameObject().activeSelf());
  // The periodic save comes in the same frame, before the level's first frame.
  SaveWithFirstLevel(0);
  // By now a save exists but knows only level 1. Mine2 must still be laid out as a fresh level,
  // not be left empty for want of an entry.
  scene.Frames(3);
  EXPECT_EQ(LayerClones(*second), 2);
  EXPECT_TRUE(second->curMineralLayer);
}

TEST(PassagewayOpening, RestoredPriceDecidesWhetherTheNextLevelComesUp) {
  struct Case {
    int savedPrice;
    bool nextActive;
  };
  for (Case c : {Case{0, true}, Case{25, false}}) {
    SCOPED_TRACE(c.savedPrice);
    // Each case builds its own scene, whose constructor resets the services. The save therefore
    // has to be written after it.
    EconomyScene scene;
    Level1* first = scene.AddLevels(2);
    SaveWithFirstLevel(c.savedPrice);
    scene.Frame();
    Level1* second = scene.LevelNamed("Mine2");
    // No frame runs between this call and the checks, so the next level's layer must already exist
    // when it returns.
    first->LevelInIt();
    Passageway* passage = EconomyScene::PassageOf(*first);
    EXPECT_EQ(passage->price, c.savedPrice);
    EXPECT_EQ(passage->buyState, c.nextActive);
    // Set up in the same call, without any payment.
    EXPECT_EQ(second->gameObject().activeSelf(), c.nextActive);
    EXPECT_EQ(bool(second->curMineralLayer), c.nextActive);
    EXPECT_EQ(EconomyScene::Money(), 0);
  }
}

TEST(PassagewayOpening, LastLevelOnlyHidesTheBarrier) {
  EconomyScene scene;
  Level1* level = scene.AddLevels(1);
  scene.Frame();
  Passageway* passage = EconomyScene::PassageOf(*level);
  ASSERT_FALSE(passage->nextLevel);
  passage->InIt(0);
  EXPECT_TRUE(passage->buyState);
  EXPECT_FALSE(passage->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(SolidOn(*passage));
  EconomyScene::SetMoney(100);
  // There is money to take, so an empty list means that an open passageway refuses payment.
  EXPECT_TRUE(scene.PayAll(*passage, *scene.playerCollider).empty());
  EXPECT_EQ(EconomyScene::Money(), 100);
}

TEST(PassagewayOpening, ClosingAgainHidesTheNextLevel) {
  EconomyScene scene;
  Level1* first = scene.AddLevels(2);
  scene.Frame();
  Passageway* passage = EconomyScene::PassageOf(*first);
  passage->InIt(0);
  Level1* second = scene.LevelNamed("Mine2");
  ASSERT_TRUE(second->gameObject().activeSelf());
  // A price above zero undoes the opening: the barrier returns and the next level is switched off
  // again.
  passage->InIt(40);
  EXPECT_FALSE(passage->buyState);
  EXPECT_FALSE(second->gameObject().activeSelf());
  EXPECT_TRUE(passage->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_TRUE(SolidOn(*passage));
}

}  // namespace
