// The save manager: reading both files on first use, writing them back, and
// keeping an unreadable save aside instead of overwriting it.
#include "persistence/game_cfg_mgr.h"

#include <gtest/gtest.h>

#include "core/fixture.h"
#include "support/test_world.h"

namespace {

using core_testing::ReadText;
using core_testing::WriteText;

// Adds nothing to CoreTest; it gives these tests their suite name.
class GameCfgMgrTest : public core_testing::CoreTest {};

TEST_F(GameCfgMgrTest, FirstRunHasNoSavedGameAndBothSwitchesOff) {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  EXPECT_TRUE(mgr.cfgs.empty());
  EXPECT_FALSE(mgr.MusicOn());
  EXPECT_FALSE(mgr.EffectOn());
  // The getter hands out the list itself and not a copy, so changes made through it reach the next
  // save.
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
  // The file is written compactly, without any spaces.
  EXPECT_EQ(written.find(' '), std::string::npos);
  EXPECT_NE(written.find(R"("money":9)"), std::string::npos);
  // Drops the manager, so the next Instance() has to read the file again. Without it the checks
  // would see the list still held in memory.
  GameCfgMgr::ResetForTests();
  ASSERT_EQ(GameCfgMgr::Instance().cfgs.size(), 2u);
  EXPECT_EQ(GameCfgMgr::Instance().cfgs[1].name, "Old");

  // No GameSave() follows: the setter writes the volume file itself, and writes both switches each
  // time.
  GameCfgMgr::Instance().SetMusicOn(true);
  EXPECT_EQ(ReadText(VolumePath()), R"({"MusicOn":1,"EffectOn":0})");
  GameCfgMgr::Instance().SetEffectOn(true);
  GameCfgMgr::Instance().SetMusicOn(false);
  EXPECT_EQ(ReadText(VolumePath()), R"({"MusicOn":0,"EffectOn":1})");
}

TEST_F(GameCfgMgrTest, AnUnreadableSaveIsKeptAsideAndNeverOverwritten) {
  // Cut off in the middle of a key, as after a write that did not finish.
  const std::string broken = R"([{"money":98765,"levelsDate":{"1":{"curMineral)";
  WriteText(SavePath(), broken);
  testing_support::LogCapture log;
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  EXPECT_TRUE(mgr.cfgs.empty());
  EXPECT_EQ(log.lines().size(), 1u);
  const auto aside = data_ / (GameCfgMgr::gameFileName + ".unreadable");
  ASSERT_TRUE(std::filesystem::exists(aside));
  EXPECT_EQ(ReadText(aside), broken) << "kept as it was, not deleted";
  // The broken file is moved and not copied, which leaves the normal path free for the next save.
  EXPECT_FALSE(std::filesystem::exists(SavePath()));

  // The next periodic save writes a new file and leaves the copy alone.
  mgr.cfgs.resize(1);
  mgr.GameSave();
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(ReadText(aside), broken);

  // Another broken save later does not replace the first copy.
  WriteText(SavePath(), "{oops");
  GameCfgMgr::ResetForTests();
  EXPECT_TRUE(GameCfgMgr::Instance().cfgs.empty());
  EXPECT_EQ(ReadText(aside), broken);
  // The first name is taken, so the second broken save gets a number added: both stay on disk.
  EXPECT_EQ(ReadText(data_ / (GameCfgMgr::gameFileName + ".unreadable.1")), "{oops");
}

TEST_F(GameCfgMgrTest, AnUnreadableVolumeFileLeavesBothSwitchesOff) {
  // The closing brace is missing and the value is text, not a number. Reading it must fall back to
  // off and not stop the start.
  WriteText(VolumePath(), R"({"MusicOn":"yes")");
  testing_support::LogCapture log;
  EXPECT_FALSE(GameCfgMgr::Instance().MusicOn());
  EXPECT_FALSE(GameCfgMgr::Instance().EffectOn());
}

}  // namespace
