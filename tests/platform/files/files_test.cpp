/*
 * Checks reading, writing and deleting whole files in a scratch folder, mostly by what is left on
 * disk afterwards. Failures have to come back as empty or false results with a log line, and a
 * failed or interrupted write must not damage other files. Tests that need the folder create it
 * first, because the fixture only clears it away.
 */
#include "platform/files/files.h"

#include <gtest/gtest.h>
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
  // A write that opened this fixed temporary name would follow the link and overwrite outside.txt.
  std::filesystem::create_symlink(outside, p + ".tmp");
  ASSERT_TRUE(F::WriteAllText(p, "mine"));
  EXPECT_EQ(F::ReadAllText(p).value_or(""), "mine");
  EXPECT_EQ(F::ReadAllText(outside).value_or(""), "not yours");
  EXPECT_TRUE(std::filesystem::is_symlink(p + ".tmp")) << "left for the clean-up at start";
  // A write that a kill cut short leaves its temporary file; the clean-up
  // removes those and the planted link (not what it points to), nothing else.
  std::ofstream(p + ".tmp.123.4.5") << "half";
  // The two are the link and the half-written file with the numbered suffix.
  EXPECT_EQ(F::RemoveStaleTemporaries(p), 2);
  // symlink_status looks at the link itself; a plain exists would follow it to its target.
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
