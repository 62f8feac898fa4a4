// Start-up and the frame pump: what UiInIt sets up on creation, the
// development keys, the periodic save request, the periodic interstitial,
// sound volumes, the shared templates and the core dump keys.
#include <gtest/gtest.h>

#include <climits>

#include "ads/ads_manager.h"
#include "ads/game_init.h"
#include "core/fixture.h"
#include "platform/debug/state_dump.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "screens/ui_in_it.h"
#include "support/test_world.h"

namespace {

using core_testing::CoreTest;
using engine::GameObject;
using engine::Key;

// dt 0.125 s adds up exactly, so "10 seconds" is a whole number of frames.
class StartUpTest : public CoreTest {
 protected:
  // UiInIt goes on last because its set-up runs inside AddComponent: tests read the roots, the
  // saves and the volumes right after this call, with no frame in between. Save files must
  // therefore be written before BuildScene. The music source does not play on awake, so a test
  // decides itself when music runs.
  void BuildScene() {
    uiRoot = world->CreateObject("UICanvas");
    music = uiRoot->AddComponent<engine::AudioSource>();
    music->playOnAwake = false;
    levelRoot = world->CreateObject("Level");
    start = world->CreateObject("GameStart")->AddComponent<UiInIt>();
  }
  // The key goes down before the frame so that this frame sees it, and up afterwards so that
  // pressing the same key again counts as a new press. The step table below relies on that when it
  // repeats a key.
  void Press(Key key) {
    engine::Input::FeedKeyDown(key);
    world.Frame();
    engine::Input::FeedKeyUp(key);
  }

  testing_support::TestWorld world{0.125f};
  GameObject* uiRoot = nullptr;
  GameObject* levelRoot = nullptr;
  engine::AudioSource* music = nullptr;
  UiInIt* start = nullptr;
};

// Both files are in place before the scene is built, since creation is what reads them. No frame
// runs here, so whatever is checked was done during creation.
TEST_F(StartUpTest, CreationHandsOverTheRootsReadsTheSavesAndSetsTheVolumes) {
  core_testing::WriteText(VolumePath(), R"({"MusicOn":1,"EffectOn":1})");
  core_testing::WriteText(SavePath(), R"([{"money":42}])");
  BuildScene();
  EXPECT_EQ(UiManager::Instance().uisRoot.get(), uiRoot);
  EXPECT_EQ(UiManager::Instance().levelsRoot.get(), levelRoot);
  EXPECT_EQ(SoundMgr::Instance().bkg.get(), music);
  ASSERT_NE(SoundMgr::Instance().effect.get(), nullptr);
  // BuildScene puts one source on this root, the music; the effect source beside it was added by
  // start-up.
  EXPECT_EQ(&SoundMgr::Instance().effect->gameObject(), uiRoot);
  ASSERT_EQ(GameCfgMgr::Instance().cfgs.size(), 1u);
  EXPECT_EQ(GameCfgMgr::Instance().cfgs[0].money, 42);
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

// Start-up plays a switch that is on at 0.2 and silences one that is off; a
// first run (no volume file) starts with both on and writes the file.
TEST_F(StartUpTest, StartUpVolumesFollowTheSwitches) {
  struct Case {
    const char* file;  // nullptr: no volume file
    float music, effect;
    const char* fileAfter;
  };
  const Case cases[] = {
      {R"({"MusicOn":1,"EffectOn":1})", 0.2f, 0.2f, R"({"MusicOn":1,"EffectOn":1})"},
      {R"({"MusicOn":0,"EffectOn":1})", 0.0f, 0.2f, R"({"MusicOn":0,"EffectOn":1})"},
      {R"({"MusicOn":1,"EffectOn":0})", 0.2f, 0.0f, R"({"MusicOn":1,"EffectOn":0})"},
      // A first run writes every switch, the shake and vibration ones on.
      {nullptr, 0.2f, 0.2f, R"({"MusicOn":1,"EffectOn":1,"ShakeOn":1,"HapticsOn":1})"},
      // Unreadable: kept aside, and the run starts as a first one.
      {R"({"MusicOn":"yes")", 0.2f, 0.2f,
       R"({"MusicOn":1,"EffectOn":1,"ShakeOn":1,"HapticsOn":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // The cases share one save folder, and each run leaves a volume file behind. Without the
    // removal the case with no file would read the previous one's.
    std::filesystem::remove(VolumePath());
    if (c.file) core_testing::WriteText(VolumePath(), c.file);
    testing_support::LogCapture log;
    // The managers keep what they have read and bound, so all three are dropped once the file is
    // in place; the next start-up then reads this case's file and binds this case's objects.
    GameCfgMgr::ResetForTests();
    SoundMgr::ResetForTests();
    UiManager::ResetForTests();
    // Each case gets a world of its own, so that sources and roots of an earlier case cannot be
    // picked up.
    testing_support::TestWorld fresh;
    GameObject* ui = fresh->CreateObject("UICanvas");
    ui->AddComponent<engine::AudioSource>()->loop = true;
    fresh->CreateObject("Level");
    fresh->CreateObject("GameStart")->AddComponent<UiInIt>();
    EXPECT_FLOAT_EQ(SoundMgr::Instance().MusicVolume(), c.music);
    EXPECT_FLOAT_EQ(SoundMgr::Instance().EffectVolume(), c.effect);
    // The text is compared whole, so member order counts, and a file that was readable must come
    // back without added members. A missing file reads as an empty text and fails the comparison.
    EXPECT_EQ(engine::Files::ReadAllText(VolumePath()).value_or(""), c.fileAfter);
    // The log tells what plays.
    for (const std::string& line : log.lines())
      if (c.music > 0 && c.effect > 0) EXPECT_EQ(line.find("off"), std::string::npos) << line;
  }
  // The worlds made in the loop took over as the current one, so the fixture's world is made
  // current again before the test ends.
  world->MakeCurrent();
}

TEST_F(StartUpTest, SoundSetFollowsTheSavedSwitches) {
  struct Case {
    const char* file;  // nullptr: no volume file
    float music, effect;
  };
  // Without a file both are silent here, unlike a start-up, because nothing in this test goes
  // through the first-run path of UiInIt. Only the value 1 counts as on, so a 2 silences the
  // music. Member order and an unknown member make no difference. The volumes for a switch that is
  // on are 0.5 and 0.3, not the 0.2 of start-up.
  const Case cases[] = {
      {nullptr, 0.0f, 0.0f},
      {R"({"MusicOn":1,"EffectOn":1})", 0.5f, 0.3f},
      {R"({"MusicOn":2,"EffectOn":1})", 0.0f, 0.3f},
      {R"({"EffectOn":0,"MusicOn":1,"Extra":true})", 0.5f, 0.0f},
  };
  GameObject* ui = world->CreateObject("UICanvas");
  auto* source = ui->AddComponent<engine::AudioSource>();
  GameObject* levels = world->CreateObject("Level");
  // The roots are bound once for all cases, since the loop resets only the configuration and the
  // sound manager.
  UiManager::Instance().InIt(ui, levels);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    std::filesystem::remove(VolumePath());
    if (c.file) core_testing::WriteText(VolumePath(), c.file);
    GameCfgMgr::ResetForTests();
    SoundMgr::ResetForTests();
    GameCfgMgr& cfg = GameCfgMgr::Instance();
    SoundMgr::Instance().Set(ui, cfg.MusicOn(), cfg.EffectOn());
    EXPECT_EQ(SoundMgr::Instance().bkg.get(), source);
    EXPECT_FLOAT_EQ(SoundMgr::Instance().MusicVolume(), c.music);
    EXPECT_FLOAT_EQ(SoundMgr::Instance().EffectVolume(), c.effect);
  }
}

TEST_F(StartUpTest, SetWithoutAnObjectAddsTheEffectSourceToTheLevelRoot) {
  BuildScene();
  SoundMgr& sound = SoundMgr::Instance();
  sound.Set(nullptr, true, true);
  ASSERT_NE(sound.effect.get(), nullptr);
  EXPECT_EQ(&sound.effect->gameObject(), levelRoot);
  engine::AudioSource* first = sound.effect.get();
  sound.Set(nullptr, true, true);
  EXPECT_NE(sound.effect.get(), first) << "every call adds another source";
  // One source for each of the two calls. The one start-up made sits on the UI root and is not
  // counted here, and the second call did not remove the first call's source.
  EXPECT_EQ(levelRoot->GetComponents<engine::AudioSource>().size(), 2u);
  EXPECT_EQ(sound.bkg.get(), music) << "the music source is bound once";
}

// A clip that cannot be loaded must be refused before the source is touched: the old clip stays
// set and keeps playing. Pause and Resume then act on that same clip.
TEST_F(StartUpTest, PlayMusicWithoutAClipLeavesTheMusicPlaying) {
  BuildScene();
  auto clip = engine::AudioClip::Silence(30.0f);
  music->clip = clip;
  music->Play();
  ASSERT_TRUE(SoundMgr::Instance().IsPlayMusic());
  EXPECT_FALSE(SoundMgr::Instance().PlayMusic("Audio/NoSuchClip"));
  EXPECT_FALSE(SoundMgr::Instance().PlayEffect("Audio/NoSuchClip"));
  EXPECT_TRUE(SoundMgr::Instance().IsPlayMusic());
  EXPECT_EQ(music->clip, clip);
  SoundMgr::Instance().Pause();
  EXPECT_FALSE(SoundMgr::Instance().IsPlayMusic());
  SoundMgr::Instance().Resume();
  EXPECT_TRUE(SoundMgr::Instance().IsPlayMusic());
}

TEST_F(StartUpTest, DevelopmentKeysActOnlyWhenSwitchedOn) {
  BuildScene();
  world.Frame();
  // The switch is static and shared by the whole test program, so this catches another test that
  // left it on.
  ASSERT_FALSE(UiInIt::devKeys);
  for (Key k : {Key::Alpha2, Key::Alpha3, Key::Alpha4}) Press(k);
  EXPECT_EQ(GameManager::Instance().state.wallet.Balance(), 0);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(StartUpTest, DevelopmentKeysChangeTimeScaleAndMoney) {
  UiInIt::devKeys = true;
  // A static switch would outlive this test, so a destructor turns it off however the body ends.
  struct Off {
    ~Off() { UiInIt::devKeys = false; }
  } off;
  BuildScene();
  world.Frame();
  struct Step {
    Key key;
    float scaleAfter;
  };
  // Each key applies its own scale only from normal speed; from any other scale in the table it
  // goes back to 1 first. So Alpha4 at 5 gives 1, and only the next Alpha4 gives 0.1; likewise
  // Alpha3 at 0.1 gives 1, not 5.
  const Step steps[] = {
      {Key::Alpha3, 5.0f}, {Key::Alpha3, 1.0f}, {Key::Alpha3, 5.0f}, {Key::Alpha4, 1.0f},
      {Key::Alpha4, 0.1f}, {Key::Alpha3, 1.0f}, {Key::Alpha4, 0.1f}, {Key::Alpha4, 1.0f},
  };
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), s.scaleAfter);
  }
  Press(Key::Alpha2);
  Press(Key::Alpha2);
  // Two presses at 9999 each, starting from an empty wallet.
  EXPECT_EQ(GameManager::Instance().state.wallet.Balance(), 19998);
  // Five below the top, so the next 9999 would overflow an int; the balance has to stop at INT_MAX
  // instead of wrapping to a negative one.
  GameManager::Instance().state.wallet.Reset(INT_MAX - 5);
  Press(Key::Alpha2);
  EXPECT_EQ(GameManager::Instance().state.wallet.Balance(), INT_MAX) << "money saturates";
}

// The timer only queues the event, and listeners run when the queue is pumped. Because the pump
// comes before the timers within a frame, a listener hears of the save one frame after the ten
// seconds are up.
TEST_F(StartUpTest, CycleSaveFiresAfterTenSecondsAndItsEventComesAtTheNextPump) {
  BuildScene();
  testing_support::LogCapture log;
  int saves = 0;
  EventManager::Instance().AddListener(EEventType::SaveEvent,
                                       EventListener(&saves, "count", [&](auto&) { ++saves; }));
  world.Frames(79);  // 9.875 s of timer time since the first frame
  world.Frame();     // 10 s: the timer fires after this frame's pump
  EXPECT_EQ(saves, 0);
  world.Frame();
  EXPECT_EQ(saves, 1);
  // Nobody wrote a file, so nothing may claim it was saved.
  EXPECT_FALSE(log.Contains("Saved"));
  // A second start-up component cannot register a second save timer, but it
  // does pump the services too: the one timer now gathers time twice a frame.
  world->CreateObject("Again")->AddComponent<UiInIt>();
  // With two pumps a frame the timer gathers 0.25 s each time, so ten seconds take 40 frames, and
  // the 41st leaves room for the pump that delivers. At the single rate 41 frames are just 5.125 s
  // and the count would still be 1.
  world.Frames(41);
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(TimerMgr::Instance().mAll.size(), 1u);
}

TEST_F(StartUpTest, CycleSaveFollowsTheTimeScale) {
  BuildScene();
  int saves = 0;
  EventManager::Instance().AddListener(EEventType::SaveEvent,
                                       EventListener(&saves, "count", [&](auto&) { ++saves; }));
  world.Frame();
  engine::Time::SetTimeScale(5.0f);
  // 16 frames of 0.125 s at scale 5 are 16 x 0.625 = 10 s of game time.
  world.Frames(16 + 1);  // 2 s real = 10 s of game time, then one more pump
  EXPECT_EQ(saves, 1);
  engine::Time::SetTimeScale(0.0f);
  // 125 s of real time, twelve save periods over, yet at scale 0 the timer gathers nothing.
  world.Frames(1000);
  EXPECT_EQ(saves, 1);
}

TEST_F(StartUpTest, ClearSaveReplacesTheFirstGameAndWritesAtOnce) {
  // Members a save of an older version lacks: written back at their defaults.
  const std::string kLaterMembers =
      R"(,"savedAt":0,"round":1,"worldTime":0.0,"worldEarned":0,"hintsShown":0)";
  // This second game must survive the clearing of the first. Its closing brace is cut off further
  // down so that the later members can be spliced in before it is closed again.
  const std::string second =
      R"({"name":"Mine","saveTime":"10:00:00","money":7,"curLevel":0,)"
      R"("playerPosition":{"x":1.5,"y":0.0,"z":-2.0},"playerGrade":2,"levelsDate":{}})";
  core_testing::WriteText(
      SavePath(),
      R"([{"name":"Mine","saveTime":"09:00:00","money":500,"curLevel":0,)"
      R"("playerPosition":{"x":0.0,"y":3.0,"z":4.0},"playerGrade":3,"levelsDate":{"1":)"
      R"({"buildingDate":[5],"slaveHouseDate":0,"allSlaveDate":[],"allSlavePosition":[],)"
      R"("curMineralLayerCount":2,"nextLevelMoney":100}}},)" +
          second + "]");
  BuildScene();
  GameManager::Instance().state.wallet.Reset(123);
  start->ClearSave();
  // The file is read with no frame in between, so the write has to happen inside ClearSave and not
  // wait for the save event. The first entry keeps its place in the list as a blank game, and the
  // second keeps its values.
  EXPECT_EQ(core_testing::ReadText(SavePath()),
            R"([{"name":null,"saveTime":null,"money":0,"curLevel":0,)"
            R"("playerPosition":{"x":0.0,"y":0.0,"z":0.0},"playerGrade":0,"levelsDate":{},)"
            R"("savedAt":0,"round":1,"worldTime":0.0,"worldEarned":0,"hintsShown":0},)" +
                second.substr(0, second.size() - 1) + kLaterMembers + "}]");
  EXPECT_EQ(GameManager::Instance().state.wallet.Balance(), 123)
      << "the running game is not changed";
}

// With no first game to replace, ClearSave must not add a blank one, yet it still writes the file.
TEST_F(StartUpTest, ClearSaveWithNoSavedGameWritesAnEmptyList) {
  BuildScene();
  ASSERT_TRUE(GameCfgMgr::Instance().cfgs.empty());
  start->ClearSave();
  EXPECT_TRUE(GameCfgMgr::Instance().cfgs.empty());
  EXPECT_EQ(core_testing::ReadText(SavePath()), "[]");
}

TEST_F(StartUpTest, GameInitAsksForAnInterstitialEveryFiveMinutes) {
  testing_support::LogCapture log;
  GameObject* boot = world->CreateObject("Boot");
  boot->AddComponent<GameInit>();
  EXPECT_TRUE(log.Contains("Analytics"));
  auto* ads = world->CreateObject("AdsManager")->AddComponent<AdsManager>();
  world.Frames(8);  // first frames: timer registered, advertisements loaded
  ASSERT_TRUE(TimerMgr::Instance().mAll.count("ShowFullScene"));
  auto& service = engine::AdService::Instance();
  // Counted as a baseline, so that advertisements shown during the first frames do not matter.
  const int shown = service.Count(engine::AdRecord::Show, engine::AdFormat::Interstitial);
  // Sets the timer one second short of its period instead of running five minutes of frames: seven
  // more frames reach 299.875 s, and the eighth reaches 300.
  TimerMgr::Instance().mAll.at("ShowFullScene").curTime = 299.0f;
  world.Frames(7);
  EXPECT_EQ(service.Count(engine::AdRecord::Show, engine::AdFormat::Interstitial), shown);
  world.Frame();  // 300 s
  EXPECT_EQ(service.Count(engine::AdRecord::Show, engine::AdFormat::Interstitial), shown + 1);
  EXPECT_EQ(ads->counter, 0);
}

TEST_F(StartUpTest, InItLoadsTheSharedTemplatesAndANewPropsMap) {
  WriteAsset("Prefabs/Player/Player.json", R"({"name": "Player"})");
  WriteAsset("Prefabs/Props/Coin.json", R"({"name": "Coin"})");
  WriteAsset("Prefabs/Props/Stone.json", R"({"name": "Stone"})");
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.state.wallet.Balance(), 0);
  EXPECT_EQ(gm.state.nowLevel, 1);
  EXPECT_TRUE(gm.gameSwitch);
  // A key that InIt does not fill. If InIt added to the old map, this entry would survive and the
  // size would be 6.
  gm.props[static_cast<EPropType>(9)] = nullptr;
  gm.InIt();
  ASSERT_EQ(gm.props.size(), 5u) << "a new map, not additions to the old one";
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gm.props.count(static_cast<EPropType>(i)));
  ASSERT_TRUE(gm.player);
  EXPECT_EQ(gm.player->name, "Player");
  EXPECT_EQ(gm.props[EPropType::Coin]->name, "Coin");
  EXPECT_EQ(gm.props[EPropType::Stone]->name, "Stone");
  EXPECT_FALSE(gm.props[EPropType::Wood]) << "a missing template is an empty reference";
  EXPECT_FALSE(gm.ladder);
}

// The wallet, the top view and the screen are set here, while the level and the game switch are
// dumped at their defaults. The screen is listed under the name of its instance, which carries
// "(Clone)", not under the template's name.
TEST_F(StartUpTest, DumpCarriesTheCoreState) {
  WriteAsset("Prefabs/Uis/UIMenu.json", R"({"name": "UIMenu"})");
  BuildScene();
  GameManager::Instance().state.wallet.Reset(77);
  GameManager::Instance().topViewMode = true;
  ASSERT_TRUE(UiManager::Instance().Load("UIMenu", nullptr));
  engine::Json dump = engine::StateDump::Collect();
  EXPECT_EQ(dump["money"], 77);
  EXPECT_EQ(dump["nowLevel"], 1);
  EXPECT_EQ(dump["gameSwitch"], true);
  EXPECT_EQ(dump["topViewMode"], true);
  EXPECT_EQ(dump["screens"], engine::Json::array({"UIMenu(Clone)"}));
}

}  // namespace
