/*
 * Checks where the log goes and what each level writes. The folder is worked out from environment
 * variables, which a scoped helper changes and puts back. The file tests open a log in a scratch
 * folder, capture stderr, and compare it with the text on disk, including the change to a new file
 * on the next open.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/scratch_folders.h"

namespace fs = std::filesystem;

namespace {

// Returns the whole file as text, or an empty string if it cannot be opened.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sets an environment variable (nullopt: unsets it) for the scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string first, because setenv may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override {
    // The log is closed before its folder is removed, so that it does not stay open for the next
    // test.
    engine::CloseLogFile();
    fs::remove_all(dir_);
  }
  fs::path dir_ = testing_support::ScratchPath("log", "state");
};

TEST(LogDirectory, FollowsTheStateHomeElseTheHomeFolder) {
  struct Case {
    std::optional<std::string> stateHome, home;
    std::string want;
  };
  const Case cases[] = {
      {"/x/state", "/h", "/x/state/quarry"},
      {"relative/state", "/h", "/h/.local/state/quarry"},  // not absolute: ignored
      {"", "/h", "/h/.local/state/quarry"},
      {std::nullopt, "/h", "/h/.local/state/quarry"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // Both variables last for one pass of the loop and are restored before the next case.
    EnvVar s("XDG_STATE_HOME", c.stateHome);
    EnvVar h("HOME", c.home);
    EXPECT_EQ(engine::DefaultLogDirectory(), c.want) << c.stateHome.value_or("(unset)");
  }
}

TEST_F(LogFile, LevelsReachStderrMarkedAndTheFileWithTimes) {
  std::string path = engine::OpenLogFile((dir_ / "quarry").string());
  ASSERT_EQ(path, (dir_ / "quarry" / "quarry.log").string());
  testing::internal::CaptureStderr();
  engine::LogLine("plain");
  engine::LogWarning("odd");
  engine::LogError("bad");
  // Detail lines go to the file alone, so the stderr text expected below has three lines, not
  // four.
  engine::LogDetail("only in the file");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain\nwarning: odd\nerror: bad\n");
  std::string file = Slurp(path);
  for (const char* want :
       {"] [info] plain\n", "] [warning] odd\n", "] [error] bad\n", "] [debug] only in the file\n"})
    EXPECT_NE(file.find(want), std::string::npos) << want << " in:\n" << file;
  // rfind from position 0 matches only at the very start, which makes it a prefix test.
  EXPECT_EQ(file.rfind("[20", 0), 0u) << "lines start with the date";

  // The next run starts a new file and keeps this one.
  engine::OpenLogFile((dir_ / "quarry").string());
  engine::LogLine("second run");
  // The old file must match the earlier text exactly, so the second run added nothing to it.
  EXPECT_EQ(Slurp(dir_ / "quarry" / "quarry.1.log"), file);
  EXPECT_NE(Slurp(path).find("second run"), std::string::npos);
  EXPECT_EQ(Slurp(path).find("plain"), std::string::npos);
}

TEST_F(LogFile, AnUnwritableFolderIsAWarningAndStderrGoesOn) {
  std::ofstream(dir_ / "file") << "not a folder";
  // Capturing starts before the open, since the open itself prints the warning.
  testing::internal::CaptureStderr();
  // A folder cannot be made beneath a regular file, so the open fails and returns an empty path.
  EXPECT_EQ(engine::OpenLogFile((dir_ / "file" / "quarry").string()), "");
  engine::LogLine("still here");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("warning: cannot write the log file", 0), 0u) << err;
  EXPECT_NE(err.find("still here\n"), std::string::npos);
}

}  // namespace
