#include "platform/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/test_world.h"

namespace F = engine::Files;
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("quarry-files-" + std::to_string(::getpid()))).string();
    // Clears leftovers of an earlier run that had the same process id. The folder is not created
    // here.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

TEST_F(FilesTest, WriteCreatesOverwritesAndLeavesNoTemporary) {
  ASSERT_TRUE(F::CreateDirectory(dir_));
  std::string p = F::Join(dir_, "save.txt");
  EXPECT_FALSE(F::Exists(p));
  ASSERT_TRUE(F::WriteAllText(p, "first"));
  ASSERT_TRUE(F::WriteAllText(p, "second, longer"));
  EXPECT_EQ(F::ReadAllText(p).value_or(""), "second, longer");
  EXPECT_FALSE(F::Exists(p + ".tmp"));
  // Counting the entries also catches a temporary file left under some other name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, FailuresAreLoggedAndReportedNotThrown) {
  // The scratch folder does not exist in this test, so all three calls below fail on a missing
  // path.
  testing_support::LogCapture log;
  EXPECT_FALSE(F::ReadAllText(F::Join(dir_, "missing")).has_value());
  EXPECT_FALSE(F::WriteAllText(F::Join(dir_, "no/such/dir/file"), "x"));
  EXPECT_FALSE(F::Delete(F::Join(dir_, "missing")));
  EXPECT_FALSE(log.lines().empty());
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(F::CreateDirectory(dir_));
  std::string p = F::Join(dir_, "save.txt");
  ASSERT_TRUE(F::WriteAllText(p, "precious"));
  // A folder that cannot take a new file makes the write fail.
  const std::string blocked = F::Join(p, "inside.txt");
  // The parent of the blocked path is save.txt itself, a regular file, so nothing can be created
  // beneath it.
  testing_support::LogCapture log;
  EXPECT_FALSE(F::WriteAllText(blocked, "new"));
  EXPECT_EQ(F::ReadAllText(p).value_or(""), "precious");
  EXPECT_FALSE(log.lines().empty());
}

TEST_F(FilesTest, APlantedTemporaryFileOrLinkIsNeverWrittenThrough) {
  ASSERT_TRUE(F::CreateDirectory(dir_));
  const std::string p = F::Join(dir_, "save.txt");
  const std::string outside = F::Join(dir_, "outside.txt");
  ASSERT_TRUE(F::WriteAllText(outside, "not yours"));
  std::filesystem::create_symlink(outside, p + ".tmp");
  ASSERT_TRUE(F::WriteAllText(p, "mine"));
  EXPECT_EQ(F::ReadAllText(p).value_or(""), "mine");
  EXPECT_EQ(F::ReadAllText(outside).value_or(""), "not yours");
  EXPECT_TRUE(std::filesystem::is_symlink(p + ".tmp")) << "left for the clean-up at start";
  // A write that a kill cut short leaves its temporary file; the clean-up
  // removes those and the planted link (not what it points to), nothing else.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(p + ".tmp." + std::to_string(gone) + ".4.5") << "half";
  EXPECT_EQ(F::RemoveStaleTemporaries(p), 2);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(p + ".tmp")));
  EXPECT_EQ(F::ReadAllText(outside).value_or(""), "not yours");
  EXPECT_EQ(F::ReadAllText(p).value_or(""), "mine");
}

TEST_F(FilesTest, AFileOverTheLimitIsNotRead) {
  ASSERT_TRUE(F::CreateDirectory(dir_));
  const std::string p = F::Join(dir_, "big.txt");
  ASSERT_TRUE(F::WriteAllText(p, std::string(200000, 'x')));
  testing_support::LogCapture log;
  // The limit is inclusive: 200000 bytes are refused at 199999 and read at 200000.
  EXPECT_FALSE(F::ReadAllText(p, 199999).has_value());
  EXPECT_EQ(F::ReadAllText(p, 200000).value_or("").size(), 200000u);
}

// A save folder that links its save elsewhere (a synced folder, say) keeps
// its link: the file it points to is the one replaced, as atomically.
TEST_F(FilesTest, ALinkIsKeptAndItsTargetIsWritten) {
  ASSERT_TRUE(F::CreateDirectory(F::Join(dir_, "elsewhere")));
  const std::string target = F::Join(dir_, "elsewhere/real.txt");
  const std::string link = F::Join(dir_, "save.txt");
  ASSERT_TRUE(F::WriteAllText(target, "old"));
  fs::create_symlink("elsewhere/real.txt", link);  // relative to the link's folder
  testing_support::LogCapture log;
  ASSERT_TRUE(F::WriteAllText(link, "new"));
  ASSERT_TRUE(F::WriteAllText(link, "newer"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(F::ReadAllText(target).value_or(""), "newer");
  EXPECT_TRUE(log.Contains("is a link; it is kept"));
  EXPECT_EQ(
      std::distance(fs::directory_iterator(F::Join(dir_, "elsewhere")), fs::directory_iterator()),
      1)
      << "no temporary left beside the target";
  // A loop of links is no file: the write fails and says why.
  fs::create_symlink("b", F::Join(dir_, "a"));
  fs::create_symlink("a", F::Join(dir_, "b"));
  EXPECT_FALSE(F::WriteAllText(F::Join(dir_, "a"), "x"));
  EXPECT_NE(F::LastError().find("symbolic links"), std::string::npos) << F::LastError();
}

// The folder lock is the kernel's: another holder (here a descriptor of our
// own, which flock treats as another owner) turns a taker away, and once it
// lets go the lock can be taken and is held.
TEST_F(FilesTest, AFolderLockIsRefusedWhileAnotherHoldsIt) {
  ASSERT_TRUE(F::CreateDirectory(dir_));
  const std::string lockFile = F::Join(dir_, "quarry.lock");
  const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(F::LockFolder(dir_, "quarry.lock"), F::FolderLock::TakenByOther);
  ::close(other);  // the other holder ends
  EXPECT_EQ(F::LockFolder(dir_, "quarry.lock"), F::FolderLock::Held);
  EXPECT_EQ(F::LockFolder(dir_, "quarry.lock"), F::FolderLock::Held) << "asking again is fine";
  const int late = ::open(lockFile.c_str(), O_RDWR);
  ASSERT_GE(late, 0);
  EXPECT_NE(::flock(late, LOCK_EX | LOCK_NB), 0) << "the lock is really held";
  ::close(late);
  // A save folder that is a file cannot be locked (nor saved to).
  const std::string file = F::Join(dir_, "a-file");
  ASSERT_TRUE(F::WriteAllText(file, "x"));
  testing_support::LogCapture log;
  EXPECT_EQ(F::LockFolder(file, "quarry.lock"), F::FolderLock::Unavailable);
}
