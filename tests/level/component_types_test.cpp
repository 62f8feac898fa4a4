// Every component type the shipped data names is one the game registered: a
// registration lost at link time, or a misspelt type in data, fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/json/json.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

// The "type" of every entry of every "components" list in `j`.
void CollectTypes(const engine::Json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "components" && it.value().is_array())
        for (const engine::Json& c : it.value())
          if (c.is_object() && c.contains("type") && c["type"].is_string())
            out.insert(c["type"].get<std::string>());
      CollectTypes(it.value(), out);
    }
  } else if (j.is_array()) {
    for (const engine::Json& e : j) CollectTypes(e, out);
  }
}

}  // namespace

TEST(ComponentTypes, EveryTypeTheAssetsNameIsRegistered) {
  const std::filesystem::path root = engine::Resources::root();
  std::set<std::string> types;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::optional<engine::Json> j = engine::ParseJson(text.str());
    ASSERT_TRUE(j) << entry.path() << " is not JSON";
    CollectTypes(*j, types);
    ++files;
  }
  ASSERT_GT(files, 0) << "no asset files under " << root;
  ASSERT_FALSE(types.empty());
  for (const std::string& t : types)
    EXPECT_NE(engine::type_registry::Find(t), nullptr) << t << " is not a registered component";
}
