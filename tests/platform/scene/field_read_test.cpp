// Numbers in prefab data are outside input: whatever a field is given, the
// read is defined and lands inside the field's range.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <fstream>

#include "platform/scene/scene.h"
#include "support/scratch_folders.h"
#include "support/test_world.h"

namespace {

// Builds Gauge components from JSON and checks how reflected fields take the numbers they are
// given. Reflect ties each JSON name to a member of a different type, and SpawnFromJson picks the
// component by its type string and fills those members. The numeric members start at 7, so an
// untouched field can be told from a written one. The nesting test goes through LoadTemplate
// instead, with files written to a scratch assets folder.
enum class Mood : int32_t { Calm = 0, Cross = 1 };

class Gauge : public engine::Component {
 public:
  int count = 7;
  uint8_t level = 7;
  int64_t big = 7;
  float weight = 7;
  Mood mood = Mood::Calm;
  static void Reflect(engine::TypeBuilder<Gauge>& t) {
    t.Field("count", &Gauge::count).Field("level", &Gauge::level).Field("big", &Gauge::big);
    t.Field("weight", &Gauge::weight).Field("mood", &Gauge::mood);
  }
};
QUARRY_COMPONENT(Gauge);

TEST(FieldRead, NumbersOutsideAFieldsRangeAreHeldAtItsEnds) {
  struct Case {
    const char* json;
    int count;
    int level;
    int64_t big;
    float weight;
  };
  // Casting an out-of-range float to an integer is undefined in C++, so limits must be applied
  // before the cast. Fractions are cut towards zero: 3.9 gives 3 and -3.9 gives -3.
  // 18446744073709551615 is above int64_t's top and must not wrap to -1. Values of the wrong JSON
  // kind, in the last row, leave the 7.
  const Case cases[] = {
      {R"({"count":1e30,"level":1e30,"big":1e30,"weight":1e300})", INT_MAX, 255, INT64_MAX,
       FLT_MAX},
      {R"({"count":-1e30,"level":-5,"big":-1e300,"weight":-1e300})", INT_MIN, 0, INT64_MIN,
       -FLT_MAX},
      {R"({"count":3.9,"level":300,"big":18446744073709551615,"weight":0.5})", 3, 255, INT64_MAX,
       0.5f},
      {R"({"count":-3.9,"level":2.5,"big":-9223372036854775808,"weight":-0})", -3, 2, INT64_MIN,
       0.0f},
      {R"({"count":"12","level":null,"big":true,"weight":[1]})", 7, 7, 7, 7.0f},
  };
  testing_support::TestWorld tw;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    engine::Json fields = engine::Json::parse(c.json);
    fields["type"] = "Gauge";
    engine::Json data = {{"name", "G"}, {"components", engine::Json::array({fields})}};
    Gauge* g = tw.world().SpawnFromJson(data)->GetComponent<Gauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, c.count);
    EXPECT_EQ(int(g->level), c.level);
    EXPECT_EQ(g->big, c.big);
    EXPECT_EQ(g->weight, c.weight);
  }
}

TEST(FieldRead, AnEnumTakesWholeNumbersOnly) {
  testing_support::TestWorld tw;
  auto spawn = [&](engine::Json mood) {
    engine::Json data = {{"name", "G"}, {"components", {{{"type", "Gauge"}, {"mood", mood}}}}};
    return tw.world().SpawnFromJson(data)->GetComponent<Gauge>()->mood;
  };
  // Holding 1e30 at the top of int32_t, as for a plain number, would leave a mood that is no
  // enumerator.
  EXPECT_EQ(spawn(1e30), Mood::Calm);
  EXPECT_EQ(spawn(1), Mood::Cross);
}

// Loading a template builds it child by child, which recurses: a file nested
// far deeper than any asset is refused whole.
TEST(FieldRead, ADeeplyNestedPrefabIsRefusedNotACrash) {
  testing_support::ScratchFolders folders("quarry-deep");
  testing_support::TestWorld tw;
  std::string deep;
  // The two loops balance, so the text is valid JSON and only its depth sets it apart from
  // Shallow.
  for (int i = 0; i < 100000; ++i) deep += R"({"children":[)";
  for (int i = 0; i < 100000; ++i) deep += "]}";
  std::ofstream(folders.assets() / "Deep.json") << deep;
  std::ofstream(folders.assets() / "Shallow.json") << R"({"children":[{"children":[{}]}]})";
  EXPECT_EQ(tw.world().LoadTemplate("Deep"), nullptr);
  EXPECT_NE(tw.world().LoadTemplate("Shallow"), nullptr);
}

}  // namespace
