// The save manager: reading both files on first use, writing them back, and
// keeping an unreadable save aside instead of overwriting it.
#include "saves/game_cfg_mgr.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "core/fixture.h"
#include "support/test_world.h"

namespace {

using core_testing::ReadText;
using core_testing::WriteText;

class GameCfgMgrTest : public core_testing::CoreTest {};

TEST_F(GameCfgMgrTest, FirstRunHasNoSavedGameAndBothSwitchesOff) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  EXPECT_TRUE(mgr.cfgs.empty());
  EXPECT_FALSE(mgr.MusicOn());
  EXPECT_FALSE(mgr.EffectOn());
  EXPECT_EQ(&mgr.GetAllGameCfg(), &mgr.cfgs);
  EXPECT_FALSE(std::filesystem::exists(SavePath())) << "reading writes nothing";
  EXPECT_FALSE(std::filesystem::exists(VolumePath()));
}

TEST_F(GameCfgMgrTest, BothFilesAreReadOnFirstUse) {
  WriteText(SavePath(), R"([{"money":500,"playerGrade":3},{"money":1}])");
  WriteText(VolumePath(), R"({"MusicOn":2,"EffectOn":1})");
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  ASSERT_EQ(mgr.cfgs.size(), 2u);
  EXPECT_EQ(mgr.cfgs[0].money, 500);
  EXPECT_EQ(mgr.cfgs[0].playerGrade, 3);
  EXPECT_FALSE(mgr.MusicOn()) << "2 is not on";
  EXPECT_TRUE(mgr.EffectOn());
  // Read once per run: later changes on disk are not seen.
  WriteText(SavePath(), "[]");
  EXPECT_EQ(GameCfgMgr::Instance().cfgs.size(), 2u);
}

TEST_F(GameCfgMgrTest, SavingWritesTheWholeListAndSettingASwitchWritesAtOnce) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  mgr.cfgs.resize(2);
  mgr.cfgs[0].money = 9;
  mgr.cfgs[1].name = "Old";
  mgr.GameSave();
  const std::string written = ReadText(SavePath());
  EXPECT_EQ(written.find(' '), std::string::npos);
  EXPECT_NE(written.find(R"("money":9)"), std::string::npos);
  GameCfgMgr::ResetForTests();
  ASSERT_EQ(GameCfgMgr::Instance().cfgs.size(), 2u);
  EXPECT_EQ(GameCfgMgr::Instance().cfgs[1].name, "Old");

  GameCfgMgr::Instance().SetMusicOn(true);
  EXPECT_EQ(ReadText(VolumePath()), R"({"MusicOn":1,"EffectOn":0,"ShakeOn":1,"HapticsOn":1})");
  GameCfgMgr::Instance().SetEffectOn(true);
  GameCfgMgr::Instance().SetMusicOn(false);
  EXPECT_EQ(ReadText(VolumePath()), R"({"MusicOn":0,"EffectOn":1,"ShakeOn":1,"HapticsOn":1})");
  // The shake and vibration switches are kept for the next start alike.
  EXPECT_TRUE(GameCfgMgr::Instance().ShakeOn());
  GameCfgMgr::Instance().SetShakeOn(false);
  GameCfgMgr::Instance().SetHapticsOn(false);
  GameCfgMgr::ResetForTests();
  EXPECT_FALSE(GameCfgMgr::Instance().ShakeOn());
  EXPECT_FALSE(GameCfgMgr::Instance().HapticsOn());
  EXPECT_TRUE(GameCfgMgr::Instance().EffectOn());
}

TEST_F(GameCfgMgrTest, AnUnreadableSaveIsKeptAsideAndNeverOverwritten) {
  const std::string broken = R"([{"money":98765,"levelsDate":{"1":{"curMineral)";
  WriteText(SavePath(), broken);
  testing_support::LogCapture log;
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  EXPECT_TRUE(mgr.cfgs.empty());
  EXPECT_TRUE(log.Contains("kept as"));
  const auto aside = data_ / (GameCfgMgr::gameFileName + ".unreadable");
  ASSERT_TRUE(std::filesystem::exists(aside));
  EXPECT_EQ(ReadText(aside), broken) << "kept as it was, not deleted";
  EXPECT_FALSE(std::filesystem::exists(SavePath()));

  // The next periodic save writes a new file and leaves the copy alone.
  mgr.cfgs.resize(1);
  mgr.GameSave();
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(ReadText(aside), broken);

  // Another broken save later does not replace the first copy; the game goes
  // on from the last save that read back cleanly.
  WriteText(SavePath(), "{oops");
  GameCfgMgr::ResetForTests();
  EXPECT_EQ(GameCfgMgr::Instance().cfgs.size(), 1u);
  EXPECT_EQ(ReadText(aside), broken);
  EXPECT_EQ(ReadText(data_ / (GameCfgMgr::gameFileName + ".unreadable.1")), "{oops");
}

std::string Nested(int depth) {
  return R"([{"name":)" + std::string(depth, '[') + std::string(depth, ']') + R"(,"money":1}])";
}

// Files that exist but must not be trusted: each is kept aside, never
// overwritten, and the game starts without it.
TEST_F(GameCfgMgrTest, SavesThatCannotBeReadAreKeptAsideWhateverTheReason) {
  struct Case {
    const char* what;
    std::string text;
    bool readFails;
  };
  const Case cases[] = {
      {"a read error", R"([{"money":7}])", true},
      {"nesting 10,000 deep", Nested(10000), false},
      {"nesting 100,000 deep", Nested(100000), false},
      {"more than the size limit", "[" + std::string(GameCfgMgr::kMaxFileBytes, ' ') + "]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data_);
    WriteText(SavePath(), c.text);
    engine::Files::FailReadsForTests(c.readFails);
    GameCfgMgr::ResetForTests();
    GameCfgMgr& mgr = GameCfgMgr::Instance();
    engine::Files::FailReadsForTests(false);
    EXPECT_TRUE(mgr.cfgs.empty());
    const auto aside = data_ / (GameCfgMgr::gameFileName + ".unreadable");
    EXPECT_EQ(ReadText(aside), c.text);
    mgr.cfgs.resize(1);
    EXPECT_TRUE(mgr.GameSave());
    EXPECT_EQ(ReadText(aside), c.text) << "the next save leaves it alone";
  }
}

TEST_F(GameCfgMgrTest, ADeepVolumeFileIsKeptAsideAndBothSwitchesAreOff) {
  const std::string deep =
      R"({"MusicOn":1,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  WriteText(VolumePath(), deep);
  EXPECT_FALSE(GameCfgMgr::Instance().MusicOn());
  EXPECT_EQ(ReadText(data_ / (GameCfgMgr::volumeFileName + ".unreadable")), deep);
}

TEST_F(GameCfgMgrTest, SavingIsLoggedAndReportedOnlyWhenTheFileIsWritten) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  mgr.cfgs.resize(1);
  {
    testing_support::LogCapture log;
    EXPECT_TRUE(mgr.GameSave());
    EXPECT_TRUE(log.Contains("Saved"));
    EXPECT_EQ(mgr.saveState(), GameCfgMgr::SaveState::Saved);
  }
  // A folder where the save should be: the write fails.
  std::filesystem::remove(SavePath());
  WriteText(SavePath() / "blocker", "x");
  testing_support::LogCapture log;
  EXPECT_FALSE(mgr.GameSave());
  EXPECT_FALSE(log.Contains("Saved"));
  EXPECT_EQ(mgr.saveState(), GameCfgMgr::SaveState::Failed);
  EXPECT_EQ(mgr.failedSaves(), 1);
}

// A window's routine saves are written by a thread of their own; what the
// player is told, and the order saves land in, stay those of a save in the
// frame.
TEST_F(GameCfgMgrTest, BackgroundSavesLandInOrderAndAreReportedWhenCollected) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  mgr.SetWritesInBackground(true);
  mgr.cfgs.resize(1);
  mgr.cfgs[0].money = 1;
  {
    testing_support::LogCapture log;
    mgr.GameSaveSoon();
    EXPECT_FALSE(log.Contains("Saved")) << "told only once the write is taken in";
    mgr.FinishBackgroundSave();
    EXPECT_TRUE(log.Contains("Saved"));
    EXPECT_EQ(mgr.saveState(), GameCfgMgr::SaveState::Saved);
    EXPECT_NE(ReadText(SavePath()).find(R"("money":1,)"), std::string::npos);
    EXPECT_EQ(ReadText(SavePath()), ReadText(GameCfgMgr::GoodCopyPath())) << "good copy refreshed";
  }
  // A save in the frame right after a background one is the one on disk.
  for (int i = 0; i < 20; ++i) {
    mgr.cfgs[0].money = 100 + i;
    mgr.GameSaveSoon();
    mgr.cfgs[0].money = 200 + i;
    EXPECT_TRUE(mgr.GameSave());
    ASSERT_NE(ReadText(SavePath()).find("\"money\":" + std::to_string(200 + i) + ","),
              std::string::npos);
  }
  // Turning background writes off writes what is still pending.
  mgr.cfgs[0].money = 77;
  mgr.GameSaveSoon();
  mgr.SetWritesInBackground(false);
  EXPECT_NE(ReadText(SavePath()).find(R"("money":77)"), std::string::npos);
  EXPECT_FALSE(mgr.writesInBackground());
}

TEST_F(GameCfgMgrTest, AFailedBackgroundSaveIsReportedAsFailed) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  mgr.SetWritesInBackground(true);
  mgr.cfgs.resize(1);
  WriteText(SavePath() / "blocker", "x");
  testing_support::LogCapture log;
  mgr.GameSaveSoon();
  mgr.FinishBackgroundSave();
  EXPECT_FALSE(log.Contains("Saved"));
  EXPECT_EQ(mgr.saveState(), GameCfgMgr::SaveState::Failed);
  EXPECT_EQ(mgr.failedSaves(), 1);
  mgr.SetWritesInBackground(false);
}

TEST_F(GameCfgMgrTest, AnUnreadableSaveThatCannotBeKeptAsideTurnsSavingOff) {
  WriteText(SavePath(), R"([{"money":5}])");
  engine::Files::FailReadsForTests(true);
  // The aside name is taken by a folder with content, so the rename fails.
  WriteText(data_ / (GameCfgMgr::gameFileName + ".unreadable") / "x", "x");
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  engine::Files::FailReadsForTests(false);
  mgr.cfgs.resize(1);
  testing_support::LogCapture log;
  EXPECT_FALSE(mgr.GameSave());
  EXPECT_TRUE(mgr.savingOff());
  EXPECT_EQ(mgr.saveState(), GameCfgMgr::SaveState::Off);
  EXPECT_EQ(ReadText(SavePath()), R"([{"money":5}])");
}

// The last good copy stands in for a save that is missing, unreadable, or
// valid but poorer than the copy (a damaged member name reads as no levels).
TEST_F(GameCfgMgrTest, TheLastGoodCopyRestoresWhatTheSaveLost) {
  const std::string good =
      R"([{"money":40,"playerGrade":2,"levelsDate":{"1":{"buildingDate":[12],"curMineralLayerCount":3}}}])";
  struct Case {
    const char* what;
    std::optional<std::string> main;  // nullopt: no file
    const char* asideSuffix;          // where the main file went, or nullptr
  };
  const Case cases[] = {
      {"missing", std::nullopt, nullptr},
      {"unreadable", std::string("[{\"money\":"), ".unreadable"},
      {"a damaged member name",
       std::string(R"([{"money":40,"playerGrade":2,"levelsDAte":{"1":{}}}])"), ".lost"},
      {"a damaged money name",
       std::string(
           R"([{"name":"qsav","saveTime":"1","moNey":40,"curLevel":0,"playerPosition":{"x":0.0,"y":0.0,"z":0.0},"playerGrade":2,"levelsDate":{"1":{"buildingDate":[12],"slaveHouseDate":0,"allSlaveDate":[],"allSlavePosition":[],"curMineralLayerCount":3,"nextLevelMoney":0}}}])"),
       ".lost"},
      {"a shallower pit",
       std::string(
           R"([{"money":40,"playerGrade":2,"levelsDate":{"1":{"buildingDate":[12],"curMineralLayerCount":2}}}])"),
       ".lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data_);
    // A save that read back cleanly makes the copy.
    GameCfgMgr::ResetForTests();
    GameCfgMgr::Instance().cfgs = *SaveFormat::ReadGameCfgs(good);
    ASSERT_TRUE(GameCfgMgr::Instance().GameSave());
    EXPECT_EQ(ReadText(GameCfgMgr::GoodCopyPath()), ReadText(SavePath()));
    if (c.main)
      WriteText(SavePath(), *c.main);
    else
      std::filesystem::remove(SavePath());

    testing_support::LogCapture log;
    GameCfgMgr::ResetForTests();
    GameCfgMgr& mgr = GameCfgMgr::Instance();
    ASSERT_EQ(mgr.cfgs.size(), 1u);
    ASSERT_TRUE(mgr.cfgs[0].levelsDate.Contains(1));
    EXPECT_EQ(mgr.cfgs[0].levelsDate.Find(1)->curMineralLayerCount, 3);
    EXPECT_EQ(mgr.cfgs[0].money, 40);
    EXPECT_TRUE(log.Contains("last good copy"));
    if (c.asideSuffix) {
      EXPECT_EQ(ReadText(data_ / (GameCfgMgr::gameFileName + c.asideSuffix)), *c.main);
    }
  }
}

TEST_F(GameCfgMgrTest, ASaveWithMoreProgressThanTheCopyIsKept) {
  WriteText(GameCfgMgr::GoodCopyPath(), R"([{"levelsDate":{"1":{"curMineralLayerCount":3}}}])");
  WriteText(SavePath(), R"([{"money":1,"levelsDate":{"1":{"curMineralLayerCount":4},"2":{}}}])");
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  ASSERT_EQ(mgr.cfgs.size(), 1u);
  EXPECT_EQ(mgr.cfgs[0].levelsDate.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

// The pid of a process that has ended.
int DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return int(pid);
}

TEST_F(GameCfgMgrTest, LeftoversOfKilledWritesAreRemovedAtStartButNotThoseOfARunningCopy) {
  WriteText(SavePath(), "[]");
  const std::string dead = GameCfgMgr::gameFileName + ".tmp." + std::to_string(DeadPid()) + ".1.2";
  // Another copy of the game that is writing right now: its file is not ours.
  const std::string live =
      GameCfgMgr::gameFileName + ".tmp." + std::to_string(::getppid()) + ".1.2";
  WriteText(data_ / dead, "[{\"mon");
  WriteText(data_ / live, "[{\"money\":4");
  WriteText(data_ / (GameCfgMgr::gameFileName + ".tmp"), "[");
  GameCfgMgr::Instance();
  EXPECT_FALSE(std::filesystem::exists(data_ / dead));
  EXPECT_FALSE(std::filesystem::exists(data_ / (GameCfgMgr::gameFileName + ".tmp")));
  EXPECT_TRUE(std::filesystem::exists(data_ / live));
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

// A complete save of level 1 with `money`, written as the game writes it.
std::string Whole(int money, int firstId = 1, int depth = 3) {
  GameCfg g;
  g.name = "qsav";
  g.saveTime = "12:00:00";
  g.money = money;
  g.playerGrade = 2;
  LevelSaveDate d;
  d.buildingDate = {12};
  d.curMineralLayerCount = depth;
  g.levelsDate.Add(firstId, d);
  return SaveFormat::WriteGameCfgs({g});
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The last good copy is part of the save: when it cannot be written the save
// has failed, whatever the main file says.
TEST_F(GameCfgMgrTest, ASaveWhoseGoodCopyCannotBeWrittenHasFailed) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  mgr.cfgs = *SaveFormat::ReadGameCfgs(Whole(10));
  // A folder with content where the copy goes: the rename onto it fails.
  WriteText(data_ / (GameCfgMgr::gameFileName + GameCfgMgr::goodCopySuffix) / "x", "x");
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "in the background" : "in the frame");
    mgr.SetWritesInBackground(background);
    testing_support::LogCapture log;
    if (background) {
      mgr.GameSaveSoon();
      mgr.FinishBackgroundSave();
    } else {
      EXPECT_FALSE(mgr.GameSave());
    }
    EXPECT_FALSE(log.Contains("Saved"));
    EXPECT_TRUE(log.Contains("last good copy of the save could not be written"));
    EXPECT_EQ(mgr.saveState(), GameCfgMgr::SaveState::Failed);
    EXPECT_NE(mgr.lastFailure().find(GameCfgMgr::goodCopySuffix), std::string::npos)
        << mgr.lastFailure();
  }
  mgr.SetWritesInBackground(false);
  EXPECT_EQ(mgr.failedSaves(), 2);
  // Once the copy can be written again, so can the save.
  std::filesystem::remove_all(GameCfgMgr::GoodCopyPath());
  EXPECT_TRUE(mgr.GameSave());
  EXPECT_TRUE(mgr.lastFailure().empty());
}

// Finishing a world replaces every level id: the save of the next world has
// none of the copy's levels, and that is progress.
TEST_F(GameCfgMgrTest, ASaveOfTheNextWorldIsNotLostProgress) {
  WriteText(GameCfgMgr::GoodCopyPath(), Whole(12318, 1, 9));
  WriteText(SavePath(), Whole(1162, 11, 0));
  testing_support::LogCapture log;
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  ASSERT_EQ(mgr.cfgs.size(), 1u);
  EXPECT_TRUE(mgr.cfgs[0].levelsDate.Contains(11));
  EXPECT_EQ(mgr.cfgs[0].money, 1162);
  EXPECT_FALSE(mgr.restoredFromCopy());
  EXPECT_FALSE(std::filesystem::exists(data_ / (GameCfgMgr::gameFileName + ".lost")));
}

// With no good copy to go back to, a save that lacks a member still loses
// that progress; the file as it was is kept, and the player is told.
TEST_F(GameCfgMgrTest, ASaveLackingAMemberIsKeptAsItWasEvenWithoutAGoodCopy) {
  const std::string whole = Whole(12318);
  struct Case {
    const char* what;
    std::string text;
    const char* lacks;
  };
  const Case cases[] = {
      {"money in capitals", Replace(whole, "\"money\"", "\"MONEY\""), "lacks money"},
      {"levelsDate renamed", Replace(whole, "\"levelsDate\"", "\"levelsDat\""), "lacks levelsDate"},
      {"a level member renamed",
       Replace(whole, "\"curMineralLayerCount\"", "\"curMineralLayercount\""),
       "lacks levelsDate.curMineralLayerCount"},
      {"a level that is null",
       Replace(whole,
               whole.substr(whole.find("{\"buildingDate\""),
                            whole.find('}', whole.find("{\"buildingDate\"")) -
                                whole.find("{\"buildingDate\"") + 1),
               "null"),
       "lacks a saved level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data_);
    WriteText(SavePath(), c.text);
    testing_support::LogCapture log;
    GameCfgMgr::ResetForTests();
    GameCfgMgr& mgr = GameCfgMgr::Instance();
    ASSERT_EQ(mgr.cfgs.size(), 1u);
    EXPECT_TRUE(log.Contains(c.lacks));
    const auto original = data_ / (GameCfgMgr::gameFileName + ".original");
    EXPECT_EQ(ReadText(original), c.text);
    EXPECT_EQ(mgr.StartNotice(),
              "Part of your save could not be read; it was kept as GameCfgMgr.txt.original");
    // The game goes on, and its saves leave the copy alone.
    EXPECT_TRUE(mgr.GameSave());
    EXPECT_EQ(ReadText(original), c.text);
  }
}

// Members a newer game adds are ignored by this reader, and a save without
// them is complete: only the members every save has held are required.
TEST_F(GameCfgMgrTest, AnUnknownMemberIsIgnoredAndNothingIsKeptAside) {
  const std::string whole = Whole(50);
  WriteText(SavePath(), Replace(whole, "\"money\":50,", "\"money\":50,\"somethingNew\":[1,2],"));
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  ASSERT_EQ(mgr.cfgs.size(), 1u);
  EXPECT_EQ(mgr.cfgs[0].money, 50);
  EXPECT_EQ(mgr.StartNotice(), "");
  EXPECT_FALSE(std::filesystem::exists(data_ / (GameCfgMgr::gameFileName + ".original")));
}

// A good copy that cannot be read may still be the only whole record of the
// game: it is kept aside, never overwritten, whatever state the save is in.
TEST_F(GameCfgMgrTest, AGoodCopyThatCannotBeReadIsKeptAside) {
  const std::string brokenCopy = R"([{"money":9999,"levelsDate":{"1":{"curMin)";
  struct Case {
    const char* what;
    std::optional<std::string> main;
    const char* notice;
  };
  const Case cases[] = {
      {"beside a good save", Whole(40),
       "The last good copy of your save could not be read; "
       "it was kept as GameCfgMgr.txt.good.unreadable"},
      {"beside a broken save", std::string("[{\"money\":"),
       "Your save could not be read; it was kept as GameCfgMgr.txt.unreadable"},
      {"with no save", std::nullopt,
       "Your save could not be read; it was kept as GameCfgMgr.txt.good.unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data_);
    WriteText(GameCfgMgr::GoodCopyPath(), brokenCopy);
    if (c.main) WriteText(SavePath(), *c.main);
    testing_support::LogCapture log;
    GameCfgMgr::ResetForTests();
    GameCfgMgr& mgr = GameCfgMgr::Instance();
    EXPECT_TRUE(log.Contains("The last good copy of the save could not be read; it was kept as"));
    const auto aside =
        data_ / (GameCfgMgr::gameFileName + GameCfgMgr::goodCopySuffix + ".unreadable");
    EXPECT_EQ(ReadText(aside), brokenCopy);
    EXPECT_EQ(mgr.StartNotice(), c.notice);
    mgr.cfgs.resize(1);
    EXPECT_TRUE(mgr.GameSave());
    EXPECT_EQ(ReadText(aside), brokenCopy) << "the next save leaves it alone";
    if (c.main && c.main->front() == '[' && c.main->size() < 20)
      EXPECT_EQ(ReadText(data_ / (GameCfgMgr::gameFileName + ".unreadable")), *c.main);
  }
}

TEST_F(GameCfgMgrTest, AnUnreadableVolumeFileLeavesBothSwitchesOff) {
  WriteText(VolumePath(), R"({"MusicOn":"yes")");
  testing_support::LogCapture log;
  EXPECT_FALSE(GameCfgMgr::Instance().MusicOn());
  EXPECT_FALSE(GameCfgMgr::Instance().EffectOn());
}

}  // namespace
