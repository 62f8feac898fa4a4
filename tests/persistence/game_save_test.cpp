// The save and load cycle, and the black transition that plays on a load.
#include "persistence/game_save.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "economy/away_earnings.h"
#include "economy/carry_over.h"
#include "economy/slave_house_fixture.h"
#include "economy/structure_fixture.h"
#include "items/prop_stack.h"
#include "items/ui_display.h"
#include "persistence/away_income.h"
#include "persistence/ui_black.h"
#include "platform/files/files.h"
#include "platform/time/time.h"
#include "saves/file_utils.h"
#include "saves/save_notice.h"
#include "screens/ui_away_panel.h"

namespace {

using economy_test::EconomyScene;

// Counts the layers that are really in use. Destroyed objects remain children until the
// destruction goes through, so layers a load has just replaced must be left out.
int LayerClones(const Level1& l) {
  int n = 0;
  for (engine::Transform* c : l.transform().children())
    if (c->gameObject().name == "MineralLayer(Clone)" && c->gameObject().activeSelf() &&
        !c->gameObject().destroyPending())
      ++n;
  return n;
}

std::filesystem::path SaveFile() {
  return std::filesystem::path(engine::Files::persistentDataPath()) / GameCfgMgr::gameFileName;
}

// Builds one level's entry with nothing delivered. Each grade stands for one worker, all at the
// same place; a house price of 0 means bought, and a passage price of 0 means the way to the next
// level is open.
LevelSaveDate Saved(int layers, std::vector<int> grades, int housePrice, int passagePrice) {
  LevelSaveDate d;
  d.buildingDate = {0};
  d.slaveHouseDate = housePrice;
  d.allSlaveDate = grades;
  d.allSlavePosition.assign(grades.size(), glm::vec3(-4, 1.5f, 2));
  d.curMineralLayerCount = layers;
  d.nextLevelMoney = passagePrice;
  return d;
}

// Holds a fresh scene for each test. The order matters: add the levels, put a saved game into
// GameCfgMgr if one is wanted, then call AddBlack, because creating GameSave loads at once and
// looks up the level and the player by path.
class GameSaveTest : public ::testing::Test {
 protected:
  // The save, and the black image under the UI root, made after the levels
  // as in the game scene, so the save's creation applies the saved game at once.
  UIBlack* AddBlack() {
    engine::Json saveData = {
        {"name", "GameStart"},
        {"components", {{{"type", "GameSave"}, {"level", "/Mine1"}, {"player", "/Player"}}}}};
    save = scene.world().SpawnFromJson(saveData)->GetComponent<GameSave>();
    engine::Json data = {{"name", "UIBlack"},
                         {"components",
                          {{{"type", "RectTransform"}, {"sizeDelta", {100, 100}}},
                           {{"type", "Image"}, {"color", {0, 0, 0, 1}}},
                           {{"type", "UIBlack"}}}}};
    black = scene.world().SpawnFromJson(data, &scene.uiRoot->transform())->GetComponent<UIBlack>();
    return black;
  }
  bool ImageShown() const { return black->GetComponent<engine::Image>()->enabled(); }
  // Live characters tagged "Worker", listed in a level or not.
  static int WorkersInWorld(EconomyScene& s) {
    int n = 0;
    for (engine::GameObject* w : s.world().FindAllWithTag("Worker"))
      if (w->GetComponent<Player>() && !w->destroyPending()) ++n;
    return n;
  }

  EconomyScene scene;
  // Both are null until AddBlack runs; the objects belong to the scene's world and are not freed
  // here.
  UIBlack* black = nullptr;
  GameSave* save = nullptr;
};

// ------------------------------------------------------------- transition --

TEST_F(GameSaveTest, ShrinksFromFullSizeAndHidesHalfASecondLater) {
  scene.AddLevels();
  AddBlack();
  ASSERT_FLOAT_EQ(black->radius, 30.0f);
  scene.Frame();
  // The first frame takes a quarter off the size: 30 x 0.75 = 22.5.
  EXPECT_FLOAT_EQ(black->transform().localScale().x, 22.5f);
  EXPECT_TRUE(ImageShown());
  scene.Frames(26);  // 0.45 s after the first frame
  EXPECT_TRUE(ImageShown());
  EXPECT_TRUE(black->IsInterlude());
  scene.Frames(6);  // past 0.5 s
  EXPECT_FALSE(ImageShown());
  EXPECT_FALSE(black->IsInterlude());
  const float last = black->transform().localScale().x;
  EXPECT_LT(last, 0.01f);
  scene.Frames(5);
  // Once hidden, the image stops shrinking, so the scale is compared exactly.
  EXPECT_EQ(black->transform().localScale().x, last);
}

TEST_F(GameSaveTest, LoadEventWithDataOnlyPlaysTheTransition) {
  scene.AddLevels();
  GameCfg g;
  g.money = 500;
  g.playerGrade = 2;
  g.levelsDate.Add(1, Saved(0, {}, 100, 30));
  GameCfgMgr::Instance().cfgs = {g};
  AddBlack();
  // Lets the transition of the first load run out, so the image seen below can only come from the
  // event.
  scene.Frames(60);
  ASSERT_EQ(EconomyScene::Money(), 500);
  ASSERT_FALSE(ImageShown());

  // Differs from the 500 in the save, so a load that did take place would show in the balance.
  EconomyScene::SetMoney(7);
  // An event that carries data replays the black image and leaves the game alone; the other tests
  // pass null to have the save applied.
  EventDate::Event evt(EEventType::LoadEvent, 1);
  black->LoadEvent(&evt);
  save->LoadEvent(&evt);
  EXPECT_TRUE(ImageShown());
  EXPECT_TRUE(black->IsInterlude());
  EXPECT_EQ(EconomyScene::Money(), 7);
}

// ------------------------------------------------------------------ load --

TEST_F(GameSaveTest, LoadingWithoutASaveGivesGradeOneAndLeavesTheRestAlone) {
  Level1* level = scene.AddLevels();
  // A place and a balance unlike those of a save, to show that neither is touched.
  scene.player->transform().SetPosition({5, 1, 5});
  EconomyScene::SetMoney(42);
  AddBlack();
  scene.Frame();
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 1);
  EXPECT_EQ(scene.playerCharacter->Level(), level);
  EXPECT_EQ(EconomyScene::Money(), 42);
  EXPECT_EQ(scene.player->transform().position(), glm::vec3(5, 1, 5));
  // The level laid itself out as a fresh one.
  EXPECT_EQ(LayerClones(*level), 2);
}

TEST_F(GameSaveTest, LoadingASaveRestoresMoneyGradeLevelsAndPlacesThePlayer) {
  Level1* first = scene.AddLevels(3);
  GameCfg g;
  g.money = 500;
  g.playerGrade = 3;
  // Level 1 has its house and passageway paid and two workers; level 2 has an unpaid passageway at
  // 30, so level 3 must stay closed.
  g.levelsDate.Add(1, Saved(4, {1, 2}, 0, 0));
  g.levelsDate.Add(2, Saved(1, {}, 60, 30));
  GameCfgMgr::Instance().cfgs = {g};
  AddBlack();
  // Checked before a frame has run: money, grade and place are set while GameSave is being
  // created.
  EXPECT_EQ(EconomyScene::Money(), 500);
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 3);
  EXPECT_EQ(scene.player->transform().position(), glm::vec3(0, 3, 4));
  scene.Frames(2);

  EXPECT_EQ(first->curMineralLayerCount, 4);
  EXPECT_EQ(first->Workers().size(), 2u);
  EXPECT_TRUE(EconomyScene::HouseOf(*first)->buyState);
  // The paid passageway brought the second level back, rebuilt from its entry;
  // the third stays behind the second's unpaid passageway.
  Level1* second = scene.LevelNamed("Mine2");
  Level1* third = scene.LevelNamed("Mine3");
  EXPECT_TRUE(second->gameObject().activeSelf());
  EXPECT_EQ(second->curMineralLayerCount, 1);
  EXPECT_EQ(LayerClones(*second), 2);
  EXPECT_EQ(EconomyScene::PassageOf(*second)->price, 30);
  EXPECT_FALSE(third->gameObject().activeSelf());
}

TEST_F(GameSaveTest, LoadDuringTheGameReplacesWorkersLayersAndOpenings) {
  Level1* first = scene.AddLevels(2);
  AddBlack();
  scene.Frame();
  // The running game: two workers, the passageway paid, the second level open.
  UISlaveHouse* panel = nullptr;
  SlaveHouse* house = EconomyScene::HouseOf(*first);
  // Price 0 opens the house, and the player stepping into it then brings up the hiring panel.
  house->InIt(0, first);
  house->OnOverlapBegin(*scene.playerCollider);
  scene.Frame();
  panel = scene.OpenPanel();
  ASSERT_NE(panel, nullptr);
  EconomyScene::SetMoney(100000);
  for (int i = 0; i < 2; ++i) {
    EconomyScene::Rows(*panel)[i]->ButtonEvent();
    // Runs the queued events of this purchase before the next row is pressed.
    EventManager::Instance().Update();
  }
  ASSERT_EQ(first->Workers().size(), 2u);
  // Price 0 marks the passageway as paid; the second level opens in the frames that follow.
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(2);
  Level1* second = scene.LevelNamed("Mine2");
  ASSERT_TRUE(second->gameObject().activeSelf());

  // A save from before the passageway was paid, with one worker.
  GameCfg g;
  g.money = 900;
  g.playerGrade = 2;
  g.levelsDate.Add(1, Saved(2, {1}, 0, 30));
  GameCfgMgr::Instance().cfgs = {g};
  save->LoadEvent(nullptr);
  scene.Frame();

  EXPECT_EQ(first->Workers().size(), 1u);
  // The two old workers must be destroyed and not merely dropped from the level's list.
  EXPECT_EQ(WorkersInWorld(scene), 1);
  EXPECT_EQ(LayerClones(*first), 2);
  EXPECT_EQ(first->curMineralLayerCount, 2);
  // With two layers dug the current one lies half a unit down; with none dug it lies at 0.
  EXPECT_FLOAT_EQ(first->curMineralLayer->transform().localPosition().y, -0.5f);
  Passageway* passage = EconomyScene::PassageOf(*first);
  EXPECT_FALSE(passage->buyState);
  EXPECT_EQ(passage->price, 30);
  // The save has the passageway unpaid, so the level opened in the running game is closed again.
  EXPECT_FALSE(second->gameObject().activeSelf());
  EXPECT_EQ(EconomyScene::Money(), 900);
  // The player keeps its own speed and capacity with its grade's bonus, never a worker's values.
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 2);
  // Grade 2 carries one step of the bonus, since grade 1 has the plain tuning values.
  EXPECT_FLOAT_EQ(scene.playerCharacter->curAttribute.curMoveSpeed,
                  GameManager::Instance().tuning.playerMovementSpeed + carry_over::kSpeedPerGrade);
  EXPECT_EQ(scene.playerCharacter->curAttribute.loadCapacity,
            GameManager::Instance().tuning.playerLoadCapacity + carry_over::kCapacityPerGrade);
}

// Structures follow the save too: the saved level replays its total over
// what the running game had built, and a level the save never reached
// starts over.
TEST_F(GameSaveTest, LoadDuringTheGameRebuildsTheStructures) {
  Level1* first = scene.AddLevels(2);
  Level1* second = scene.LevelNamed("Mine2");
  using structure_test::Plan;
  const std::vector<Plan> plans = {
      {"A", false, 10, 1, 4}, {"B", false, 10, 1, 5}, {"Sell", true, 100, 1, 0}};
  // Both groups start with the running game's progress.
  scene.world().SpawnFromJson(structure_test::GroupJson(plans, 25), &first->transform());
  scene.world().SpawnFromJson(structure_test::GroupJson(plans, 4), &second->transform());
  AddBlack();
  scene.Frame();
  // Opens the second level, so its group gets to work through its 4 items before the load.
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(2);
  StructureGroup* groups[] = {first->structureGroup.get(), second->structureGroup.get()};
  ASSERT_NE(groups[0], nullptr);
  ASSERT_NE(groups[1], nullptr);
  ASSERT_EQ(structure_test::StructureAt(*groups[0], 1)->currentDeliveredNum, 10);
  ASSERT_EQ(structure_test::StructureAt(*groups[1], 0)->currentDeliveredNum, 4);

  GameCfg g;
  g.money = 900;
  LevelSaveDate saved = Saved(0, {}, 0, 30);
  // 13 items replayed in order: 10 finish A and the other 3 go to B. The second level has no entry
  // and so must fall back to nothing.
  saved.buildingDate = {13};
  g.levelsDate.Add(1, saved);
  GameCfgMgr::Instance().cfgs = {g};
  save->LoadEvent(nullptr);
  scene.Frames(3);

  const int delivered[2][3] = {{10, 3, 0}, {0, 0, 0}};
  const int totals[2] = {13, 0};
  for (int l = 0; l < 2; ++l) {
    EXPECT_EQ(groups[l]->totalDeliveredNum, totals[l]) << "level " << l + 1;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(structure_test::StructureAt(*groups[l], i)->currentDeliveredNum, delivered[l][i])
          << "level " << l + 1 << " structure " << i;
  }
  Structure* b = structure_test::StructureAt(*groups[0], 1);
  EXPECT_EQ(groups[0]->currentStructure.get(), b);
  EXPECT_TRUE(structure_test::Current(*b));
  EXPECT_FALSE(b->isFinished);
  EXPECT_EQ(structure_test::ActiveBlocks(*b), 1);
  // What B still needs: 10 - 3 = 7.
  EXPECT_EQ(structure_test::Label(*b), "7");
}

// ------------------------------------------------------------------ save --

TEST_F(GameSaveTest, TwoRequestsInOneFrameWriteOnceAndALaterOneWritesAgain) {
  scene.AddLevels();
  AddBlack();
  scene.Frame();
  ASSERT_FALSE(std::filesystem::exists(SaveFile()));
  // Dispatching just queues the event; both requests are handled in the Update below.
  EventManager::Instance().DispatchEvent(EventDate::Event(EEventType::SaveEvent, {}));
  EventManager::Instance().DispatchEvent(EventDate::Event(EEventType::SaveEvent, {}));
  EventManager::Instance().Update();
  ASSERT_TRUE(std::filesystem::exists(SaveFile()));
  // Removing the file makes another write visible. The third request comes too soon after the
  // first save and must not bring the file back.
  std::filesystem::remove(SaveFile());
  EventManager::Instance().DispatchEvent(EventDate::Event(EEventType::SaveEvent, {}));
  EventManager::Instance().Update();
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));

  // A save has to wait a second after the last one: 0.6 s is too early, and the second step makes
  // it 1.2 s, which is enough.
  TimerMgr::Instance().Update(0.6f);
  save->SaveEvent(nullptr);
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
  TimerMgr::Instance().Update(0.6f);
  save->SaveEvent(nullptr);
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));
}

TEST_F(GameSaveTest, SaveWalksTheChainAndStopsAtAnInactiveLevel) {
  Level1* first = scene.AddLevels(3);
  AddBlack();
  scene.Frame();
  // Only the first passageway is paid, so level 2 is active and level 3 is not.
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(2);
  EconomyScene::SetMoney(321);
  save->SaveEvent(nullptr);

  const auto& cfgs = GameCfgMgr::Instance().cfgs;
  ASSERT_EQ(cfgs.size(), 1u);
  std::vector<int> ids;
  for (const auto& [id, d] : cfgs[0].levelsDate) ids.push_back(id);
  // Level 3 has no entry at all, which is how a load can tell that it was never reached.
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(cfgs[0].levelsDate.Find(1)->nextLevelMoney, 0);
  EXPECT_EQ(cfgs[0].levelsDate.Find(2)->nextLevelMoney, 30);
  EXPECT_EQ(cfgs[0].money, 321);
  EXPECT_EQ(cfgs[0].playerGrade, 1);
  EXPECT_EQ(cfgs[0].name.size(), 4u);
  EXPECT_FALSE(cfgs[0].saveTime.empty());
  // What was written is what is kept in memory.
  std::string text;
  ASSERT_EQ(Utils::FileUtils::ReadFromFile(SaveFile().string(), text), 1);
  // Compares the whole text, so the file and the list in memory cannot drift apart.
  EXPECT_EQ(text, SaveFormat::WriteGameCfgs(cfgs));
}

TEST_F(GameSaveTest, PausingLogsAndSavesResumingDoesNothing) {
  scene.AddLevels();
  AddBlack();
  scene.Frame();
  testing_support::LogCapture log;
  scene.world().BroadcastAppPause(true);
  EXPECT_TRUE(log.Contains("Saved"));
  EXPECT_TRUE(std::filesystem::exists(SaveFile()));

  std::filesystem::remove(SaveFile());
  const size_t lines = log.lines().size();
  // Moves past the wait between saves, so if resuming did try to save, nothing would hold the
  // write back.
  TimerMgr::Instance().Update(1.5f);
  scene.world().BroadcastAppPause(false);
  EXPECT_EQ(log.lines().size(), lines);
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

TEST_F(GameSaveTest, AfterTheLevelTemplateIsReplacedSavesFollowTheNewFirstLevel) {
  Level1* old = scene.AddLevels();
  AddBlack();
  scene.Frame();
  engine::Destroy(&old->gameObject());
  scene.Frame();
  engine::Json fresh = economy_test::LevelJson("Mine1", 1, 0, "");
  // The new level has another object name, so looking it up under the path given to GameSave
  // cannot find it.
  fresh["name"] = "NextTemplate";
  fresh["components"].push_back({{"type", "LevelManager"}, {"levels", {""}}});
  Level1* replacement = scene.world().SpawnFromJson(fresh)->GetComponent<Level1>();
  scene.Frame();
  // A value that tells the new level's entry from one of the destroyed level.
  replacement->curMineralLayerCount = 5;

  save->SaveEvent(nullptr);
  const auto& saved = GameCfgMgr::Instance().cfgs.at(0).levelsDate;
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_NE(saved.Find(1), nullptr);
  EXPECT_EQ(saved.Find(1)->curMineralLayerCount, 5);
  EXPECT_EQ(save->FirstLevel(), replacement);
}

// ---------------------------------------------------------- save notice --

TEST_F(GameSaveTest, APlayerIsToldOnScreenWhenASaveFailsAndOnlyThen) {
  scene.AddLevels();
  AddBlack();
  scene.Frame();
  auto notices = scene.world().FindComponents<SaveNotice>();
  ASSERT_EQ(notices.size(), 1u);
  SaveNotice* notice = notices[0];
  save->SaveEvent(nullptr);
  scene.Frame();
  EXPECT_EQ(notice->shown(), "") << "a save that worked says nothing";

  // A folder where the save should be: the next write fails.
  std::filesystem::remove(SaveFile());
  // The folder has something in it, so a plain remove cannot clear it out of the way either.
  std::filesystem::create_directories(SaveFile() / "in-the-way");
  testing_support::LogCapture log;
  // Past the one-second wait, so the second save is really tried and fails, instead of being
  // skipped.
  TimerMgr::Instance().Update(1.5f);
  save->SaveEvent(nullptr);
  EXPECT_FALSE(log.Contains("Saved"));
  scene.Frame();
  EXPECT_NE(notice->shown().find("Saving failed"), std::string::npos) << notice->shown();
  // The number of frames the notice lasts, plus two, since the division is cut down to a whole
  // number.
  scene.Frames(int(SaveNotice::kShowSeconds / scene.dt()) + 2);
  EXPECT_EQ(notice->shown(), "") << "the notice goes after a while";
}

// --------------------------------------------------- load: what it replaces --

TEST_F(GameSaveTest, LoadingFromTheMenuWithNoSaveKeepsThePlayersOwnSpeedAndCapacity) {
  scene.AddLevels();
  AddBlack();
  scene.Frame();
  // The start without a save must not have added an entry, or the load below would take the other
  // path.
  ASSERT_TRUE(GameCfgMgr::Instance().cfgs.empty());
  save->LoadEvent(nullptr);
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 1);
  EXPECT_EQ(scene.playerCharacter->curAttribute.loadCapacity,
            GameManager::Instance().tuning.playerLoadCapacity);
  EXPECT_FLOAT_EQ(scene.playerCharacter->curAttribute.curMoveSpeed,
                  GameManager::Instance().tuning.playerMovementSpeed);
}

TEST_F(GameSaveTest, ALevelTheLoadedSaveNeverReachedStartsAtTheSurface) {
  Level1* first = scene.AddLevels(2);
  AddBlack();
  scene.Frame();
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(2);
  Level1* second = scene.LevelNamed("Mine2");
  ASSERT_TRUE(second->gameObject().activeSelf());
  // This count would survive if the load passed over levels that the save has no entry for.
  second->curMineralLayerCount = 6;  // dug in the running game

  GameCfg g;
  g.levelsDate.Add(1, Saved(2, {}, 0, 30));
  GameCfgMgr::Instance().cfgs = {g};
  save->LoadEvent(nullptr);
  scene.Frame();
  EXPECT_EQ(first->curMineralLayerCount, 2);
  // The level is reset even though the load also closes it; otherwise it would reopen six layers
  // down.
  EXPECT_EQ(second->curMineralLayerCount, 0);
  // Paying the passageway again opens it as a new level.
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(2);
  ASSERT_TRUE(second->curMineralLayer);
  EXPECT_FLOAT_EQ(second->curMineralLayer->transform().localPosition().y, 0.0f);
}

// A passageway paid in the running game costs, after a load, what the save
// says or, when the save never reached it, what it cost at the start: paying
// the way to it again must not open the one after it for nothing.
TEST_F(GameSaveTest, ALoadGivesEveryPassagewayTheSavedOrTheStartingPrice) {
  Level1* first = scene.AddLevels(3);
  AddBlack();
  scene.Frame();
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(2);
  Level1* second = scene.LevelNamed("Mine2");
  Level1* third = scene.LevelNamed("Mine3");
  ASSERT_TRUE(second->gameObject().activeSelf());
  EconomyScene::PassageOf(*second)->InIt(0);
  scene.Frames(2);
  ASSERT_TRUE(third->gameObject().activeSelf());

  GameCfg g;
  // 25 differs from the starting price of 30, so the saved price and the starting one can be told
  // apart.
  g.levelsDate.Add(1, Saved(0, {}, 0, 25));
  GameCfgMgr::Instance().cfgs = {g};
  save->LoadEvent(nullptr);
  scene.Frames(2);
  EXPECT_EQ(EconomyScene::PassageOf(*first)->price, 25);
  // The save has no entry for level 2, so its paid passageway goes back to the starting 30.
  EXPECT_EQ(EconomyScene::PassageOf(*second)->price, 30);
  EXPECT_FALSE(second->gameObject().activeSelf());
  EXPECT_FALSE(third->gameObject().activeSelf());

  // Paying the way to level 2 again must not carry on to level 3, as it would if the second
  // passageway still counted as paid.
  EconomyScene::PassageOf(*first)->InIt(0);
  scene.Frames(3);
  ASSERT_TRUE(second->gameObject().activeSelf());
  EXPECT_FALSE(EconomyScene::PassageOf(*second)->buyState);
  EXPECT_EQ(EconomyScene::PassageOf(*second)->price, 30);
  EXPECT_FALSE(third->gameObject().activeSelf());
}

TEST_F(GameSaveTest, ALoadEmptiesTheBackpackSinceTheBlocksComeBack) {
  scene.AddLevels();
  engine::GameObject* back = scene.world().CreateObject("Back");
  back->transform().SetParent(&scene.player->transform(), false);
  auto* stack = back->AddComponent<PropStack>();
  stack->maxCapacity = 4;
  // Makes the slots, so it has to come before anything is hung on one.
  stack->InitRoom();
  engine::GameObject* carried = scene.world().CreateObject("Stone");
  carried->transform().SetParent(&stack->slots[0]->transform(), false);
  AddBlack();
  scene.Frame();
  // Starting without a save leaves the item alone, so its loss further down is the work of the
  // load.
  ASSERT_FALSE(carried->destroyPending());

  GameCfg g;
  g.levelsDate.Add(1, Saved(1, {}, 0, 30));
  GameCfgMgr::Instance().cfgs = {g};
  // A handle turns empty when its object is destroyed; the plain pointer must not be used after
  // that.
  engine::Handle<engine::GameObject> item(carried);
  save->LoadEvent(nullptr);
  scene.Frame();
  EXPECT_FALSE(item) << "the item carried before the load is gone";
  EXPECT_EQ(stack->slots[0]->transform().childCount(), 0);
}

// The wallet holds the coins on their way already: the save writes it as it
// is, and a load drops their picture.
TEST_F(GameSaveTest, CoinsOnTheirWayAreInTheSaveOnceAndALoadDropsThem) {
  scene.AddLevels();
  AddBlack();
  scene.Frame();
  EconomyScene::SetMoney(310);
  scene.coinEffect->IconInit(300, 3, glm::vec3(100, 100, 0), glm::vec3(0), false, false);
  scene.Frame();
  // 310 in the wallet less the 300 still flying in three icons leaves 10 to show.
  ASSERT_EQ(UIDisplay::ShownMoney(EconomyScene::Money()), 10) << "shown on arrival";
  save->SaveEvent(nullptr);
  ASSERT_EQ(GameCfgMgr::Instance().cfgs.size(), 1u);
  // The save takes the full wallet and not the 10 on display, or the coins in flight would be
  // lost.
  EXPECT_EQ(GameCfgMgr::Instance().cfgs[0].money, 310);

  save->LoadEvent(nullptr);
  EXPECT_EQ(UIDisplay::AllIconsInFlight(), 0);
  EXPECT_EQ(UIDisplay::ShownMoney(EconomyScene::Money()), 310);
  // Time enough for the dropped coins to have landed: they must not add their 300 a second time.
  scene.Frames(120);
  EXPECT_EQ(EconomyScene::Money(), 310);
}

// A small file can ask for more than the game can have; the load clamps it,
// says so, and keeps the file as it was.
TEST_F(GameSaveTest, ASaveAskingForMoreThanTheGameCanHaveIsClamped) {
  Level1* first = scene.AddLevels(2);
  GameCfg g;
  g.money = -5;
  g.playerGrade = INT32_MIN;
  // Two billion layers and a thousand workers of the lowest grade, with negative prices, so each
  // clamp has something to do.
  LevelSaveDate one = Saved(2000000000, std::vector<int>(1000, INT32_MIN), -7, -9);
  one.buildingDate = {-3};
  g.levelsDate.Add(1, one);
  // And 80,000 levels the game does not have, in under a megabyte.
  std::string text = SaveFormat::WriteGameCfgs({g});
  std::string extra;
  for (int id = 100; id < 80100; ++id) extra += ",\"" + std::to_string(id) + "\":{}";
  // Goes in just after the brace that closes level 1, so the extra ids become further entries of
  // the same level map.
  text.insert(text.find("}},\"savedAt\"") + 1, extra);
  // Stays under the size limit, so the file is read and the clamps are what deal with it.
  ASSERT_LT(text.size(), GameCfgMgr::kMaxFileBytes);
  ASSERT_TRUE(Utils::FileUtils::WriteToFile(SaveFile().string(), text) == 1);
  // Forgets the empty list held in memory, so the manager reads the file just written.
  GameCfgMgr::ResetForTests();
  testing_support::LogCapture log;
  AddBlack();
  scene.Frames(2);

  EXPECT_EQ(EconomyScene::Money(), 0);
  // The player's grade is clamped to 0, while the workers below are brought up to 1.
  EXPECT_EQ(scene.playerCharacter->curAttribute.CurGrade(), 0);
  EXPECT_LE(first->Workers().size(), 5u);
  for (engine::GameObject* w : first->Workers())
    EXPECT_EQ(w->GetComponent<Player>()->curAttribute.CurGrade(), 1);
  // Two billion layers are cut to 100000.
  EXPECT_EQ(first->curMineralLayerCount, 100000);
  EXPECT_EQ(EconomyScene::HouseOf(*first)->price, 0);
  EXPECT_EQ(first->structureGroup ? first->structureGroup->totalDeliveredNum : 0, 0);
  const auto& saved = GameCfgMgr::Instance().cfgs.at(0).levelsDate;
  // The 80,000 extra levels are gone from memory too, so the next save will not write them back.
  EXPECT_EQ(saved.size(), 1u) << "only the levels of the chain";
  EXPECT_TRUE(log.Contains("asks for too much"));
  EXPECT_TRUE(std::filesystem::exists(SaveFile().string() + ".original"));
}

}  // namespace

// ------------------------------------------------------ earnings while away --

class AwayTest : public GameSaveTest {
 protected:
  // The clock is shared by the whole program; left set, it would reach the tests that run
  // afterwards.
  ~AwayTest() override { engine::Time::ClearWallClock(); }
  static int OpenAwayPanels() {
    int n = 0;
    for (const auto& ui : UiManager::Instance().GetUIList())
      if (ui && ui->name == "UIAwayPanel(Clone)") ++n;
    return n;
  }
  // Starts the game on a save of 500 coins and two workers made at `savedAt`
  // (0: a save without the member), the wall clock reading `now` (0: none).
  int MoneyAtStart(int64_t savedAt, int64_t now) {
    scene.AddLevels(1);
    GameCfg g;
    g.money = 500;
    g.savedAt = savedAt;
    g.levelsDate.Add(1, Saved(1, {1, 1}, 0, 100));
    GameCfgMgr::Instance().cfgs = {g};
    if (now) engine::Time::SetWallClock(now);
    AddBlack();
    scene.Frames(2);
    return EconomyScene::Money();
  }
};

// The moment the saves are made, in seconds; the cases add to it or take from it, such as 3600 for
// an hour.
constexpr int64_t kSavedAt = 1800000000;

TEST_F(AwayTest, AnHourAwayIsPaidAtTheStartAndToldOnThePanel) {
  const int money = MoneyAtStart(kSavedAt, kSavedAt + 3600);
  EXPECT_GT(money, 500);
  EXPECT_EQ(OpenAwayPanels(), 1);
  auto* panel = scene.world().FindPath("UICanvas/UIAwayPanel(Clone)")->GetComponent<UIAwayPanel>();
  EXPECT_EQ(panel->Earned(), money - 500);
  EXPECT_EQ(panel->amountText->text, "+" + std::to_string(money - 500));
  EXPECT_EQ(panel->awayText->text, "Your workers dug for 1 h 00 min");
  // Paid time counts as earned in this world, as well as landing in the wallet.
  EXPECT_EQ(GameManager::Instance().state.worldEarned, money - 500)
      << "counted in the world's summary";
  // The next save carries the clock, so the same absence is not paid twice.
  save->SaveEvent(nullptr);
  // At least and not exactly, so a clock that has run on since it was set passes as well.
  EXPECT_GE(GameCfgMgr::Instance().cfgs.at(0).savedAt, kSavedAt + 3600);
  EXPECT_EQ(GameCfgMgr::Instance().cfgs.at(0).money, money);
}

struct AwayCase {
  const char* what;
  int64_t savedAt, now;
  int64_t paidSeconds;  // the time that is paid for
};

class AwayCaseTest : public AwayTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AwayCaseTest, OnlyTimeThatMakesSenseIsPaidAndTheCapHolds) {
  const AwayCase& c = GetParam();
  const int money = MoneyAtStart(c.savedAt, c.now);
  // The expected sum comes from the game's own functions, so this test is about which seconds are
  // paid and not about the rate.
  const double rate = away::SavedIncomePerSecond(GameCfgMgr::Instance().cfgs.at(0), save->Chain());
  // With a rate of zero every case would pass with nothing paid, so this is ruled out first.
  ASSERT_GT(away::Earned(3600, rate), 0) << "two workers earn something in an hour";
  EXPECT_EQ(money - 500, away::Earned(c.paidSeconds, rate));
  EXPECT_EQ(OpenAwayPanels(), c.paidSeconds > 0 ? 1 : 0);
}

// A long absence is cut to the cap, but a time that makes no sense pays nothing at all: a clock
// behind the save, a missing clock, or a save time of 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Clocks, AwayCaseTest,
    ::testing::Values(AwayCase{"an hour", kSavedAt, kSavedAt + 3600, 3600},
                      AwayCase{"a clock set far forward", kSavedAt, kSavedAt + 100 * 3600,
                               away::kCapSeconds},
                      AwayCase{"a clock set back", kSavedAt, kSavedAt - 3600, 0},
                      AwayCase{"a save without the time", 0, kSavedAt + 3600, 0},
                      AwayCase{"a save from the far past", 1, kSavedAt, 0},
                      AwayCase{"a save from the future", kSavedAt + 400 * 3600, kSavedAt, 0},
                      AwayCase{"a run with no clock", kSavedAt, 0, 0}),
    [](const auto& info) {
      // Test names may hold just letters and digits here, so the spaces are dropped: "an hour"
      // becomes "anhour". The cast keeps isalnum defined for negative char values.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(AwayTest, TimeInTheBackgroundIsPaidOnResumingAndOnlyOnce) {
  // Half a minute away is too short to pay or to open the panel, so the balance starts at a known
  // 500.
  MoneyAtStart(kSavedAt, kSavedAt + 30);  // a restart: nothing yet
  ASSERT_EQ(EconomyScene::Money(), 500);
  ASSERT_EQ(OpenAwayPanels(), 0);
  save->OnAppPause(true);
  const int64_t pausedAt = GameCfgMgr::Instance().cfgs.at(0).savedAt;
  ASSERT_GE(pausedAt, kSavedAt + 30) << "the pause saves with the clock";
  // Half an hour passes in the background.
  engine::Time::SetWallClock(pausedAt + 1800);
  save->OnAppPause(false);
  scene.Frames(2);
  const int once = EconomyScene::Money();
  EXPECT_GT(once, 500);
  EXPECT_EQ(OpenAwayPanels(), 1);
  // Paused again within the second a save waits for, and back a minute later:
  // only that minute counts, not the half hour again.
  save->OnAppPause(true);
  engine::Time::SetWallClock(pausedAt + 1800 + 90);
  save->OnAppPause(false);
  scene.Frames(2);
  // 90 seconds are a twentieth of the half hour, so the gain must stay below a tenth of the first
  // payment. Paying the half hour again would add more than all of it.
  EXPECT_LT(EconomyScene::Money() - once, (once - 500) / 10);
}

TEST_F(AwayTest, ALoadFromTheMenuIsNoTimeAway) {
  MoneyAtStart(kSavedAt, kSavedAt + 3600);
  const int afterStart = EconomyScene::Money();
  // An hour of play later the menu loads the save of an hour ago.
  GameCfgMgr::Instance().cfgs.at(0).savedAt = kSavedAt;
  // The clock still reads an hour past the saved time, so the pay would be there to give; a load
  // from the menu has to leave it out.
  save->LoadEvent(nullptr);
  scene.Frames(2);
  EXPECT_EQ(EconomyScene::Money(), 500) << "the save's own money, nothing for the hour";
  EXPECT_LT(EconomyScene::Money(), afterStart);
}
