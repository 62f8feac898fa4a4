// File functions: results, logged errors, and writes that never leave a
// half-written or emptied file behind.
#include "saves/file_utils.h"

#include <gtest/gtest.h>

#include "core/fixture.h"
#include "support/test_world.h"

namespace {

using core_testing::ReadText;
using core_testing::WriteText;
using Utils::FileUtils;

// The write and read tests check the returned code, 1 or -1, and then what is really on disk, so a
// call that reports one thing and does another is caught.
class FileUtilsTest : public core_testing::CoreTest {
 protected:
  // Keep `rel` relative: joining an absolute path with / would drop data_ and point the test at
  // the real file system.
  std::string P(const std::string& rel) const { return (data_ / rel).string(); }
};

TEST_F(FileUtilsTest, WritingEmptyTextReturnsMinusOneAndLeavesTheOldFile) {
  WriteText(P("GameCfgMgr.txt"), "[{\"money\":5}]");
  EXPECT_EQ(FileUtils::WriteToFile(P("GameCfgMgr.txt"), ""), -1);
  EXPECT_EQ(ReadText(P("GameCfgMgr.txt")), "[{\"money\":5}]");
  EXPECT_EQ(FileUtils::WriteToFile(P("nothing.txt"), ""), -1);
  EXPECT_FALSE(std::filesystem::exists(P("nothing.txt"))) << "the disk is not touched";
}

TEST_F(FileUtilsTest, WritingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  // The old text is far longer than the new one, so a write that did not drop the old content
  // would leave x's after "short".
  WriteText(P("a.txt"), std::string(4096, 'x'));
  EXPECT_EQ(FileUtils::WriteToFile(P("a.txt"), "short"), 1);
  EXPECT_EQ(ReadText(P("a.txt")), "short");
  EXPECT_EQ(FileUtils::WriteToFile(P("new/deeper/b.txt"), "made"), 1) << "folders are created";
  EXPECT_EQ(ReadText(P("new/deeper/b.txt")), "made");
  // The walk is recursive so that the folders made for b.txt are searched as well as the top one.
  for (auto& e : std::filesystem::recursive_directory_iterator(data_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(FileUtilsTest, AFailedWriteReportsMinusOneLogsAndKeepsTheOldFile) {
  WriteText(P("keep/inside.txt"), "old");  // a folder where the file should be
  testing_support::LogCapture log;
  EXPECT_EQ(FileUtils::WriteToFile(P("keep"), "new"), -1);
  EXPECT_EQ(ReadText(P("keep/inside.txt")), "old");
  EXPECT_FALSE(log.lines().empty());
  // With a regular file named blocker, the parent folder of c.txt can be neither found nor
  // created, so this fails earlier than the case above.
  WriteText(P("blocker"), "a file where a folder should be");
  EXPECT_EQ(FileUtils::WriteToFile(P("blocker/c.txt"), "x"), -1);
}

TEST_F(FileUtilsTest, ReadingAMissingFileLogsAndEmptiesTheOutput) {
  testing_support::LogCapture log;
  // Filled beforehand to prove that a failed read clears the caller's string rather than leaving
  // old text to be taken for the file's.
  std::string text = "stale";
  EXPECT_EQ(FileUtils::ReadFromFile(P("missing.txt"), text), -1);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(log.Contains("missing.txt"));
  WriteText(P("here.txt"), "whole\ntext");
  EXPECT_EQ(FileUtils::ReadFromFile(P("here.txt"), text), 1);
  EXPECT_EQ(text, "whole\ntext");
}

TEST_F(FileUtilsTest, FoldersAndFiles) {
  testing_support::LogCapture log;
  EXPECT_FALSE(FileUtils::DirExists(P("d")));
  EXPECT_TRUE(FileUtils::CreateDir(P("d/e/f")));
  EXPECT_TRUE(FileUtils::DirExists(P("d/e/f")));
  WriteText(P("d/e/f/g.txt"), "g");
  EXPECT_TRUE(FileUtils::FileExists(P("d/e/f/g.txt")));
  EXPECT_FALSE(FileUtils::FileExists(P("d/e")));
  EXPECT_TRUE(FileUtils::DeleteFile(P("d/e/f/g.txt")));
  EXPECT_FALSE(FileUtils::DeleteFile(P("d/e/f/g.txt")));
  // Leaves d/e with content, so DeleteDir has to remove a whole tree and not just an empty folder.
  WriteText(P("d/e/h.txt"), "h");
  EXPECT_TRUE(FileUtils::DeleteDir(P("d")));
  EXPECT_FALSE(FileUtils::DirExists(P("d")));
  EXPECT_FALSE(FileUtils::DeleteDir(P("d")));
  // The second DeleteFile and the second DeleteDir are the two failures counted on; more lines are
  // allowed.
  EXPECT_GE(log.lines().size(), 2u) << "each failure is logged";
}

TEST_F(FileUtilsTest, StreamingAssetsIsAFileUriUnderTheDataFolder) {
  // The data path is shared by the whole process, so it is put back at the end. The check between
  // uses EXPECT, which carries on after a mismatch and still reaches that line.
  const std::string previous = engine::Files::dataPath();
  engine::Files::SetDataPath(assets_.string());
  EXPECT_EQ(FileUtils::GetStreamingAssets("Audio/x.wav"),
            "file://" + (assets_ / "Audio/x.wav").string());
  engine::Files::SetDataPath(previous);
}

}  // namespace
