#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/files.h"
#include "support/test_world.h"

namespace F = engine::Files;
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("quarry-files-" + std::to_string(::getpid()))).string();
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
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, FailuresAreLoggedAndReportedNotThrown) {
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
  // A directory squatting on the temporary name makes the write fail.
  ASSERT_TRUE(F::CreateDirectory(p + ".tmp"));
  testing_support::LogCapture log;
  EXPECT_FALSE(F::WriteAllText(p, "new"));
  EXPECT_EQ(F::ReadAllText(p).value_or(""), "precious");
}
