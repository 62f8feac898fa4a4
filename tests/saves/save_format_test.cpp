// The JSON form of the save files, byte for byte, and how it reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "saves/game_cfg.h"
#include "saves/save_json.h"

namespace {

// Builds the game that the byte-for-byte texts below spell out, so a value changed here must be
// changed in kHead, kLevel1, kLevel2 or kTail too. curLevel and hintsShown are not set and appear
// there as 0. `secondFirst` changes only the order in which the two levels are added.
GameCfg TwoLevelGame(bool secondFirst = false) {
  GameCfg g;
  g.name = "Mine";
  g.saveTime = "12:34:56";
  g.money = 1500;
  g.playerPosition = {1.5f, 3.0f, -4.25f};
  g.playerGrade = 2;
  g.savedAt = 1800000000;
  g.round = 2;
  // A half is exact in binary, so the test that reads this back can compare with == and no
  // tolerance.
  g.worldTime = 754.5;
  g.worldEarned = 3210;
  LevelSaveDate one;
  one.buildingDate = {37};
  one.slaveHouseDate = 0;
  one.allSlaveDate = {1, 3};
  one.allSlavePosition = {{2.0f, 1.5f, -0.1f}, {2.0f, 1.5f, -0.1f}};
  one.curMineralLayerCount = 4;
  one.nextLevelMoney = 0;
  // The lists of workers and the layer count stay at their defaults here, which covers empty
  // arrays beside the filled ones of level 1.
  LevelSaveDate two;
  two.buildingDate = {0};
  two.slaveHouseDate = 250;
  two.nextLevelMoney = 3000;
  if (secondFirst) {
    g.levelsDate.Add(2, two);
    g.levelsDate.Add(1, one);
  } else {
    g.levelsDate.Add(1, one);
    g.levelsDate.Add(2, two);
  }
  return g;
}

// Holds the key and the level but no comma, so the tests can join the levels in either order.
const char* kLevel1 =
    R"("1":{"buildingDate":[37],"slaveHouseDate":0,"allSlaveDate":[1,3],)"
    R"("allSlavePosition":[{"x":2.0,"y":1.5,"z":-0.1},{"x":2.0,"y":1.5,"z":-0.1}],)"
    R"("curMineralLayerCount":4,"nextLevelMoney":0})";
const char* kLevel2 =
    R"("2":{"buildingDate":[0],"slaveHouseDate":250,"allSlaveDate":[],"allSlavePosition":[],)"
    R"("curMineralLayerCount":0,"nextLevelMoney":3000})";
// The members after the level table, of the game TwoLevelGame makes.
const std::string kTail =
    R"(,"savedAt":1800000000,"round":2,"worldTime":754.5,"worldEarned":3210,"hintsShown":0)";
// Ends inside the open levelsDate object. A whole save is kHead, the levels, "}" to close the
// table, kTail, then "}]" to close the game and the list.
const std::string kHead =
    R"([{"name":"Mine","saveTime":"12:34:56","money":1500,"curLevel":0,)"
    R"("playerPosition":{"x":1.5,"y":3.0,"z":-4.25},"playerGrade":2,"levelsDate":{)";

TEST(SaveFormat, SaveWithTwoLevelsIsWrittenByteForByte) {
  EXPECT_EQ(SaveFormat::WriteGameCfgs({TwoLevelGame()}),
            kHead + kLevel1 + "," + kLevel2 + "}" + kTail + "}]");
  EXPECT_EQ(SaveFormat::WriteGameCfgs({TwoLevelGame(true)}),
            kHead + kLevel2 + "," + kLevel1 + "}" + kTail + "}]")
      << "levels in the order they were added";
  // A default game shows what is written for unset members: empty strings become null, and round
  // starts at 1 while the other numbers are 0.
  EXPECT_EQ(SaveFormat::WriteGameCfgs({GameCfg()}),
            R"([{"name":null,"saveTime":null,"money":0,"curLevel":0,)"
            R"("playerPosition":{"x":0.0,"y":0.0,"z":0.0},"playerGrade":0,"levelsDate":{},)"
            R"("savedAt":0,"round":1,"worldTime":0.0,"worldEarned":0,"hintsShown":0}])");
  EXPECT_EQ(SaveFormat::WriteGameCfgs({}), "[]");
  // Only the first two switches are given; the other two come out as 1 from their own defaults.
  EXPECT_EQ(SaveFormat::WriteVolumeCfg(VolumeCfg{1, 0}),
            R"({"MusicOn":1,"EffectOn":0,"ShakeOn":1,"HapticsOn":1})");
}

TEST(SaveFormat, SaveReadsBackToTheSameBytes) {
  // Level 2 goes in first so that a reader that sorted the levels by id would be noticed, both by
  // the check on begin() and by the final comparison of the bytes.
  const std::string text = SaveFormat::WriteGameCfgs({TwoLevelGame(true), GameCfg()});
  auto read = SaveFormat::ReadGameCfgs(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  const GameCfg& g = (*read)[0];
  EXPECT_EQ(g.money, 1500);
  EXPECT_EQ(g.playerGrade, 2);
  EXPECT_EQ(g.playerPosition, glm::vec3(1.5f, 3.0f, -4.25f));
  EXPECT_EQ(g.savedAt, 1800000000);
  EXPECT_EQ(g.round, 2);
  EXPECT_EQ(g.worldTime, 754.5);
  EXPECT_EQ(g.worldEarned, 3210);
  ASSERT_EQ(g.levelsDate.size(), 2u);
  EXPECT_EQ(g.levelsDate.begin()->first, 2);
  const LevelSaveDate* one = g.levelsDate.Find(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->allSlaveDate, (std::vector<int>{1, 3}));
  EXPECT_EQ(one->allSlavePosition[1], glm::vec3(2.0f, 1.5f, -0.1f));
  // The empty name was written as null and must come back as an empty string, or the second write
  // would differ.
  EXPECT_TRUE((*read)[1].name.empty());
  EXPECT_EQ(SaveFormat::WriteGameCfgs(*read), text);
}

TEST(SaveFormat, FloatsAreShortestWithADecimalPoint) {
  struct Case {
    float value;
    const char* text;
  };
  // Both ends of plain notation are covered: 1e-7 is still written out while 1.5e-8 takes an
  // exponent, and 16777216 is written out while 1e21 is not. A whole mantissa keeps its ".0" even
  // before an exponent. NaN and infinity become null because JSON has no number for them.
  const Case cases[] = {
      {3.0f, "3.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {0.1f, "0.1"},
      {-4.25f, "-4.25"},
      {2.0f / 3.0f, "0.6666667"},
      {1000000.0f, "1000000.0"},
      {16777216.0f, "16777216.0"},
      {1e-7f, "0.0000001"},
      {1.5e-8f, "1.5e-08"},
      {1e21f, "1.0e+21"},
      {3.4028235e38f, "3.4028235e+38"},
      {7.038531e-26f, "7.038531e-26"},
      {NAN, "null"},
      {INFINITY, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveJson::FormatFloat(c.value), c.text) << c.text;
}

TEST(SaveFormat, EveryWrittenFloatReadsBackBitForBit) {
  // 7.038531e-26 is one of the two floats whose text, read as a double and
  // then narrowed, lands one unit off.
  std::vector<float> values = {7.038531e-26f, -7.038531e-26f, 0.1f, 1e-45f, 3.4028235e38f};
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Random bit patterns spread over all exponents, tiny and huge values included, which evenly
  // drawn numbers would hardly reach. Patterns that are NaN or infinite are skipped, since they
  // are written as null and have no number to read back.
  while (values.size() < 20000) {
    uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  engine::Json list = engine::Json::array();
  // Widening a float to double is exact, so any difference found later comes from writing or
  // reading the text.
  for (float f : values) list.push_back(static_cast<double>(f));
  auto back = SaveJson::Parse(SaveJson::Dump(list));
  ASSERT_TRUE(back && back->is_array());
  ASSERT_EQ(back->size(), values.size());
  int wrong = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const float f = static_cast<float>((*back)[i].get<double>());
    // Comparing bytes also tells -0.0 from 0.0, which == would not. Every mismatch is counted, but
    // only the first four are printed.
    if (std::memcmp(&f, &values[i], sizeof f) != 0 && ++wrong < 5)
      ADD_FAILURE() << SaveJson::FormatFloat(values[i]) << " read back as " << f;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SaveFormat, ReadingKeepsDefaultsForMissingMembersAndIgnoresUnknownOnes) {
  auto read = SaveFormat::ReadGameCfgs(
      R"([{"money":5,"future":{"a":[1,2]},"playerPosition":{"y":2.5,"w":9},"name":null},)"
      R"( {"levelsDate":{"3":{"curMineralLayerCount":2,"extra":1},"1":null}}])");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  const GameCfg& a = (*read)[0];
  EXPECT_EQ(a.money, 5);
  // Only y was given: x and z keep 0, and the unknown w is passed over.
  EXPECT_EQ(a.playerPosition, glm::vec3(0.0f, 2.5f, 0.0f));
  EXPECT_TRUE(a.name.empty());
  EXPECT_EQ(a.playerGrade, 0);
  EXPECT_TRUE(a.levelsDate.empty());
  const GameCfg& b = (*read)[1];
  // The level given as null still counts as a level, with default values, and the order of the
  // file, 3 before 1, is kept.
  ASSERT_EQ(b.levelsDate.size(), 2u);
  EXPECT_EQ(b.levelsDate.begin()->first, 3);
  EXPECT_EQ(b.levelsDate.Find(3)->curMineralLayerCount, 2);
  EXPECT_TRUE(b.levelsDate.Find(3)->buildingDate.empty());
  EXPECT_EQ(b.levelsDate.Find(1)->nextLevelMoney, 0);
  // A save of an older version: no clock, the first round, nothing counted yet.
  EXPECT_EQ(a.savedAt, 0);
  EXPECT_EQ(a.round, 1);
  EXPECT_EQ(a.worldTime, 0.0);
  EXPECT_EQ(a.worldEarned, 0);
}

// Unlike money, these four members fall back one by one when their value has the wrong type or
// does not fit. For example, 1e40 leaves round at 1, and 3000000000, above the 32-bit limit of
// 2147483647, leaves worldEarned at 0, while the 12.5 beside it is still read.
TEST(SaveFormat, LaterMembersThatCannotBeReadKeepTheirDefaultsAndTheRestLoads) {
  auto read = SaveFormat::ReadGameCfgs(
      R"([{"money":5,"savedAt":"yesterday","round":1e40,"worldTime":"long","worldEarned":-7},)"
      R"( {"savedAt":18446744073709551615,"round":[2],"worldTime":12.5,"worldEarned":3000000000}])");
  ASSERT_TRUE(read) << "an extra member does not make the progress unreadable";
  const GameCfg& a = (*read)[0];
  EXPECT_EQ(a.money, 5);
  EXPECT_EQ(a.savedAt, 0);
  EXPECT_EQ(a.round, 1);
  EXPECT_EQ(a.worldTime, 0.0);
  EXPECT_EQ(a.worldEarned, -7) << "read as it stands; the load holds it at 0";
  const GameCfg& b = (*read)[1];
  EXPECT_EQ(b.savedAt, 0);
  EXPECT_EQ(b.round, 1);
  EXPECT_EQ(b.worldTime, 12.5);
  EXPECT_EQ(b.worldEarned, 0);
}

// Here one bad value refuses the whole text instead of falling back to a default. The root must be
// a list of objects, money a whole number within 32 bits, a coordinate within the range of float
// (1e300 is not), and a level key a number. A single wrong entry inside a worker list is enough.
TEST(SaveFormat, TextsThatAreNotASaveAreRefused) {
  const char* texts[] = {
      "",
      "not json",
      R"([{"money":5)",
      R"({"money":5})",
      R"([1])",
      R"([null])",
      R"([{"money":"5"}])",
      R"([{"money":1.5}])",
      R"([{"money":3000000000}])",
      R"([{"name":7}])",
      R"([{"playerPosition":[1,2,3]}])",
      R"([{"playerPosition":{"x":"1"}}])",
      R"([{"playerPosition":{"x":1e300}}])",
      R"([{"levelsDate":[]}])",
      R"([{"levelsDate":{"one":{}}}])",
      R"([{"levelsDate":{"1":{"allSlaveDate":[1,"2"]}}}])",
      R"([{"levelsDate":{"1":{"allSlavePosition":[{"x":1},7]}}}])",
  };
  for (const char* t : texts) EXPECT_FALSE(SaveFormat::ReadGameCfgs(t)) << t;
}

TEST(SaveFormat, VolumeSwitchesAreOnOnlyAtOne) {
  auto v = SaveFormat::ReadVolumeCfg(R"({"MusicOn":2,"EffectOn":1})");
  ASSERT_TRUE(v);
  // The reader hands the number over as written and does not turn it into on or off.
  EXPECT_EQ(v->MusicOn, 2);
  EXPECT_EQ(v->EffectOn, 1);
  auto partial = SaveFormat::ReadVolumeCfg(R"({"EffectOn":1})");
  ASSERT_TRUE(partial);
  // A missing music switch reads as off, whereas the shake and vibration switches checked below
  // default to on.
  EXPECT_EQ(partial->MusicOn, 0);
  EXPECT_FALSE(SaveFormat::ReadVolumeCfg("[]"));
  // A file from before the shake and vibration switches has them on.
  EXPECT_EQ(partial->ShakeOn, 1);
  EXPECT_EQ(partial->HapticsOn, 1);
  auto off = SaveFormat::ReadVolumeCfg(R"({"ShakeOn":0,"HapticsOn":0,"Later":true})");
  ASSERT_TRUE(off) << "a member it does not know is passed over";
  EXPECT_EQ(off->ShakeOn, 0);
  EXPECT_EQ(off->HapticsOn, 0);
  EXPECT_FALSE(SaveFormat::ReadVolumeCfg(R"({"ShakeOn":"no"})"));
}

TEST(SaveFormat, TheHintsShownAreKeptAndAnOlderSaveHasShownNone) {
  GameCfg g = TwoLevelGame();
  g.hintsShown = 5;
  auto back = SaveFormat::ReadGameCfgs(SaveFormat::WriteGameCfgs({g}));
  ASSERT_TRUE(back && back->size() == 1u);
  EXPECT_EQ(back->front().hintsShown, 5);
  // Written before the member existed, and with one the reader does not know.
  const std::string old = kHead + kLevel1 + "},\"later\":[1]}]";
  auto read = SaveFormat::ReadGameCfgs(old);
  ASSERT_TRUE(read) << old;
  EXPECT_EQ(read->front().hintsShown, 0);
  EXPECT_EQ(read->front().money, 1500);
  // Members that came later must not be required here, or each older save would count as damaged.
  EXPECT_TRUE(SaveFormat::HasEveryMember(old)) << "an older save is whole";
  // A hintsShown of the wrong type refuses the save, unlike savedAt or round, which fall back to
  // their defaults.
  EXPECT_FALSE(SaveFormat::ReadGameCfgs(R"([{"hintsShown":"all"}])"));
}

}  // namespace
