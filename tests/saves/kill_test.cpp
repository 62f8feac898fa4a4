// Saves survive being killed at any moment: a child process saves as fast as
// it can and reports each save that succeeded; it is killed (SIGKILL) at
// random moments, and after every kill the save file must parse and be no
// older than the last save reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "core/fixture.h"
#include "platform/log/log.h"
#include "saves/game_cfg_mgr.h"

namespace {

// The child: rereads the save like a new run, then saves money 1, 2, 3, ...
// on from what it found, writing each number to `report` once it is saved.
[[noreturn]] void SaveForever(int report) {
  engine::SetLogSink([](std::string_view) {});  // a "Saved" line for every save
  GameCfgMgr::ResetForTests();
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  int money = mgr.cfgs.empty() ? 0 : mgr.cfgs[0].money;
  if (mgr.cfgs.empty()) mgr.cfgs.resize(1);
  // A save of a realistic size: a few levels with workers.
  for (int id = 1; id <= 3; ++id) {
    LevelSaveDate d;
    d.buildingDate = {id * 10};
    d.allSlaveDate = {1, 2, 3, 4};
    d.allSlavePosition.assign(4, glm::vec3(1.5f, 2.0f, -3.25f));
    d.curMineralLayerCount = 40 + id;
    mgr.cfgs[0].levelsDate.clear();
    mgr.cfgs[0].levelsDate.Add(id, d);
  }
  for (;;) {
    mgr.cfgs[0].money = ++money;
    if (mgr.GameSave()) {
      if (::write(report, &money, sizeof money) != sizeof money) ::_exit(3);
    }
  }
}

TEST(SaveKills, EverySaveAfterAKillParsesAndIsNoOlderThanTheLastReported) {
  testing_support::ScratchFolders folders("quarry-kill");
  std::mt19937 rng(14);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  constexpr int kKills = 120;
  int lastReported = 0, killsMidWrite = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[0]);
      SaveForever(pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // At least one save first, then a random moment.
    int n = 0;
    ASSERT_EQ(::read(pipeFds[0], &n, sizeof n), ssize_t(sizeof n)) << "the child saved nothing";
    lastReported = n;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
    while (::read(pipeFds[0], &n, sizeof n) == ssize_t(sizeof n)) lastReported = n;
    ::close(pipeFds[0]);
    for (auto& e : std::filesystem::directory_iterator(folders.data()))
      if (e.path().filename().string().find(".tmp") != std::string::npos) ++killsMidWrite;

    // What the next run reads.
    GameCfgMgr::ResetForTests();
    GameCfgMgr& mgr = GameCfgMgr::Instance();
    ASSERT_EQ(mgr.cfgs.size(), 1u) << "kill " << kill;
    EXPECT_FALSE(mgr.restoredFromCopy()) << "kill " << kill << ": the save itself was whole";
    EXPECT_GE(mgr.cfgs[0].money, lastReported) << "kill " << kill;
    EXPECT_FALSE(
        std::filesystem::exists(folders.data() / (GameCfgMgr::gameFileName + ".unreadable")));
  }
  GameCfgMgr::ResetForTests();
  RecordProperty("kills", kKills);
  RecordProperty("killsMidWrite", killsMidWrite);
  RecordProperty("lastSave", lastReported);
  std::printf("%d kills, %d of them left a temporary file behind, %d saves in all\n", kKills,
              killsMidWrite, lastReported);
}

}  // namespace
