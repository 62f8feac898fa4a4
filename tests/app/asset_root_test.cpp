#include <gtest/gtest.h>

#include <cstdlib>

#include "app/desktop.h"
#include "platform/resources/resources.h"

namespace {

// --assets beats QUARRY_ASSETS, which beats what the program finds itself.
TEST(AssetRoot, TheFlagThenTheEnvironmentThenTheProgramsOwn) {
  const char* old = std::getenv("QUARRY_ASSETS");
  std::string saved = old ? old : "";
  setenv("QUARRY_ASSETS", "/from/env", 1);
  EXPECT_EQ(app::FindAssetRoot("/from/flag"), "/from/flag");
  EXPECT_EQ(app::FindAssetRoot(""), "/from/env");
  unsetenv("QUARRY_ASSETS");
  // A test program is not installed: it uses the engine's own finding.
  EXPECT_EQ(app::FindAssetRoot(""), engine::Resources::root());
  if (old) setenv("QUARRY_ASSETS", saved.c_str(), 1);
}

TEST(Version, NamesTheProgramAndADottedVersion) {
  EXPECT_TRUE(
      testing::internal::RE::FullMatch(app::VersionText(), "quarry [0-9]+\\.[0-9]+\\.[0-9]+"))
      << app::VersionText();
}

}  // namespace
