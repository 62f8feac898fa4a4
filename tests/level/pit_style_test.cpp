// A mine's layers: a pattern of their own, never the same family twice in a
// row, laid out by the run's seed; rarer kinds and coin blocks deeper down;
// darker with the depth; and each world's mines in a style of their own.
#include "level/pit_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "level/level1.h"
#include "level/level_fixture.h"
#include "level/mineral.h"
#include "level/world_select.h"
#include "platform/random/random.h"
#include "platform/render/material.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"

namespace {

// The shipped layer's cells, as PitStyle::Paint sees them.
std::vector<LayerCell> ShippedCells() {
  engine::GameObject* layer = engine::Resources::LoadTemplate("Prefabs/MineralLayer");
  std::vector<LayerCell> cells;
  if (!layer) return cells;
  for (engine::Transform* b : layer->transform().children())
    cells.push_back(
        {b->localPosition().x / b->localScale().x, b->localPosition().z / b->localScale().x});
  return cells;
}

// A copy of the shipped style of a world's mine (its template may be let go).
std::unique_ptr<PitStyle> StyleOf(int world, int mine) {
  // The style is copied out because the tests later clear the resource cache, which may let the
  // template go while they still use the style.
  engine::GameObject* root =
      engine::Resources::LoadTemplate("Prefabs/Levels/Level" + std::to_string(world));
  auto out = std::make_unique<PitStyle>();
  if (!root) return out;
  std::vector<PitStyle*> styles = root->GetComponentsInChildren<PitStyle>(true);
  // An index past the last mine, or a negative one turned huge by the cast, leaves the default
  // style in place. Callers that need shipped data therefore check that kinds is not empty.
  if (size_t(mine) < styles.size()) {
    const PitStyle& s = *styles[size_t(mine)];
    // The fields are copied one by one, so a new field of PitStyle that these tests depend on has
    // to be added here too, or the copy keeps its default. The layer name is not among them.
    out->patterns = s.patterns, out->kinds = s.kinds, out->shares = s.shares;
    out->deepShares = s.deepShares, out->deepAt = s.deepAt, out->richFrom = s.richFrom;
    out->coinEvery = s.coinEvery, out->darkenPerLayer = s.darkenPerLayer, out->darkest = s.darkest;
    out->tint = s.tint, out->salt = s.salt;
  }
  return out;
}

// Returned as an int so that it compares with the signed counts and products the tests work out.
int CountOf(const std::vector<EPropType>& kinds, EPropType k) {
  return int(std::count(kinds.begin(), kinds.end(), k));
}

class PitStyleTest : public ::testing::Test {
 protected:
  // Services and cache are cleared before the cells are read, so a layer painted by an earlier
  // test cannot leak in. The lower limit of 50 also stops a missing template, which gives no
  // cells, from letting the layout tests pass on nothing.
  void SetUp() override {
    level_test::ResetServices();
    engine::Resources::ClearCache();
    cells = ShippedCells();
    ASSERT_GT(cells.size(), 50u);
  }
  // Painting writes into the loaded template itself, so the cache is dropped again for whichever
  // test runs next.
  void TearDown() override {
    engine::Resources::ClearCache();
    level_test::ResetServices();
  }
  std::vector<LayerCell> cells;
};

// Walks 60 depths under four seeds and compares each layer with the one below it. With only two
// families the rule forces strict alternation; with more, the choice is freer, so the set of seen
// patterns shows that none is left out.
TEST_F(PitStyleTest, NoTwoLayersInARowShareAFamily) {
  struct Case {
    std::vector<std::string> families;
  };
  for (const Case& c : {Case{{"Stripes", "Rings"}}, Case{{"Waves", "Diamond", "Stripes", "Cross"}},
                        Case{{"Rings", "Spots", "Checker", "Waves", "Cross"}}}) {
    PitStyle style;
    style.patterns = c.families;
    std::set<int> seen;
    for (uint64_t seed : {1ull, 2ull, 77ull, 123456789ull}) {
      for (int depth = 0; depth < 60; ++depth) {
        const LayerPattern now = style.PatternAt(seed, depth);
        seen.insert(int(now));
        ASSERT_NE(int(now), int(style.PatternAt(seed, depth + 1)))
            << c.families.size() << " families, seed " << seed << ", depth " << depth;
      }
    }
    EXPECT_EQ(seen.size(), c.families.size()) << "every family named comes up";
  }
}

// Layouts 0 to 3 are seeds 1 to 4 at depth 3, and layouts 4 and 5 are seed 1 at depths 4 and 5.
// Every pair among the six is compared, so a change of seed and a change of depth must each
// reshuffle the blocks.
TEST_F(PitStyleTest, TheSeedAndTheDepthChangeTheLayout) {
  const auto owned = StyleOf(1, 0);
  const PitStyle& style = *owned;
  ASSERT_FALSE(style.kinds.empty());
  std::vector<std::vector<EPropType>> layouts;
  for (uint64_t seed : {1ull, 2ull, 3ull, 4ull}) layouts.push_back(style.KindsAt(seed, 3, cells));
  for (int depth : {4, 5}) layouts.push_back(style.KindsAt(1, depth, cells));
  for (size_t a = 0; a < layouts.size(); ++a)
    for (size_t b = a + 1; b < layouts.size(); ++b) {
      int differ = 0;
      for (size_t i = 0; i < cells.size(); ++i) differ += layouts[a][i] != layouts[b][i];
      // More than a fifth of the blocks must differ: with 60 cells, at least 13. A handful of
      // changed blocks would not pass for a new layout.
      EXPECT_GT(differ, int(cells.size()) / 5) << "layouts " << a << " and " << b << " look alike";
    }
  // The same seed and depth lay the same layer again (a reload, another run).
  EXPECT_EQ(style.KindsAt(2, 3, cells), layouts[1]);
}

// Shares move in a straight line from shares at the surface to deepShares at deepAt, then stay
// there. Diamonds go from 0 to 0.3 over ten layers, so depth 5 gives 0.15, and depth 40 gives the
// same 0.3 as depth 10.
TEST_F(PitStyleTest, KindsFollowTheirSharesAndTheRarestGrowsDeeper) {
  PitStyle style;
  style.kinds = {EPropType::Soil, EPropType::Stone, EPropType::Diamonds};
  style.shares = {0.7f, 0.3f, 0.0f};
  style.deepShares = {0.4f, 0.3f, 0.3f};
  style.deepAt = 10;
  const int n = int(cells.size());
  struct Case {
    int depth;
    float diamonds;
  };
  for (const Case& c : {Case{0, 0.0f}, Case{5, 0.15f}, Case{10, 0.3f}, Case{40, 0.3f}}) {
    const std::vector<EPropType> k = style.KindsAt(9, c.depth, cells);
    ASSERT_EQ(int(k.size()), n);
    // One block of slack, because shares of a layer have to be rounded to whole blocks.
    EXPECT_NEAR(CountOf(k, EPropType::Diamonds), c.diamonds * float(n), 1.0f) << c.depth;
    EXPECT_NEAR(CountOf(k, EPropType::Stone), 0.3f * float(n), 1.0f) << c.depth;
    // The three kinds together fill the layer, so no cell gets a kind that the style does not
    // list.
    EXPECT_EQ(CountOf(k, EPropType::Soil) + CountOf(k, EPropType::Stone) +
                  CountOf(k, EPropType::Diamonds),
              n);
  }
}

TEST_F(PitStyleTest, DeeperIsDarkerAndRicher) {
  PitStyle style;
  style.darkenPerLayer = 0.05f;
  style.darkest = 0.4f;
  style.richFrom = 4;
  style.coinEvery = 5;
  // Even layers darken steadily down to the limit; odd ones are darker still
  // than the even layer above them.
  float last = 2.0f;
  // Steps by two, because neighbouring layers alternate in shade and only the even ones form a
  // steady run.
  for (int depth = 0; depth <= 20; depth += 2) {
    EXPECT_LE(style.ShadeAt(depth), last) << depth;
    // The limit is 1 minus darkest, here 1 - 0.4 = 0.6. It is checked for even layers only, since
    // an odd layer must stay darker than its neighbour even once that limit is reached.
    EXPECT_GE(style.ShadeAt(depth), 0.6f - 1e-6f) << depth;
    EXPECT_LT(style.ShadeAt(depth + 1), style.ShadeAt(depth)) << depth;
    last = style.ShadeAt(depth);
  }
  EXPECT_FLOAT_EQ(style.ShadeAt(0), 1.0f);
  struct Case {
    int depth, coins;
  };
  // The first coin block comes at richFrom and one more every coinEvery layers: depth 8 gives 1 +
  // (8 - 4) / 5 = 1 and depth 9 gives 2. The count stops at three, which depth 500 shows.
  for (const Case& c :
       {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{8, 1}, Case{9, 2}, Case{14, 3}, Case{500, 3}})
    EXPECT_EQ(style.CoinBlocksAt(c.depth), c.coins) << c.depth;
  // A richFrom of zero turns coin blocks off at any depth; it does not mean that they start at the
  // surface.
  style.richFrom = 0;
  EXPECT_EQ(style.CoinBlocksAt(50), 0);
}

TEST_F(PitStyleTest, PaintingALayerSetsKindsColoursAndRichBlocks) {
  const auto owned = StyleOf(2, 0);
  PitStyle& style = *owned;
  ASSERT_FALSE(style.kinds.empty());
  style.coinEvery = 0;  // coin blocks aside here
  // Each call starts from a freshly loaded template, as painting over an already painted one would
  // mix two depths. Clearing the cache also gives up the layer returned before, so whatever is
  // needed from it must be copied out first, as deepColours is.
  auto paint = [&](int depth) {
    engine::Resources::ClearCache();
    engine::GameObject* layer = engine::Resources::LoadTemplate("Prefabs/MineralLayer");
    style.Paint(*layer, depth);
    return layer;
  };
  // Paint takes no seed, so the expected kinds are worked out from the run's initial seed. Cells
  // were read in child order, which is why want[i] belongs to the i-th block.
  const std::vector<EPropType> want = style.KindsAt(engine::Random::InitialSeed(), 6, cells);
  engine::GameObject* deep = paint(6);
  std::vector<glm::vec3> deepColours;
  size_t i = 0, rich = 0;
  for (engine::Transform* b : deep->transform().children()) {
    const auto* m = b->gameObject().GetComponent<Mineral>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(int(m->mineralType), int(want[i])) << i;
    // The last two entries of kinds count as the rare ones, so their order in the style matters
    // and the list needs at least two. With coin blocks off, a rare block carries exactly one
    // bonus item and the others none.
    const bool rare = m->mineralType == style.kinds[style.kinds.size() - 1] ||
                      m->mineralType == style.kinds[style.kinds.size() - 2];
    EXPECT_EQ(m->bonusItems, rare ? 1 : 0) << i;
    rich += m->bonusItems;
    deepColours.push_back(
        glm::vec3(b->gameObject().GetComponent<engine::MeshRenderer>()->sharedMaterial()->color()));
    ++i;
  }
  // Without a single rare block at this depth, the bonus check above would prove little.
  EXPECT_GT(rich, 0u);
  // The same kinds at the surface are lighter, and carry no more than usual.
  engine::GameObject* top = paint(0);
  i = 0;
  for (engine::Transform* b : top->transform().children()) {
    const auto* m = b->gameObject().GetComponent<Mineral>();
    EXPECT_EQ(m->bonusItems, 0);
    const glm::vec3 c =
        glm::vec3(b->gameObject().GetComponent<engine::MeshRenderer>()->sharedMaterial()->color());
    const auto base = engine::Resources::Load<engine::Material>(
        "MaterIals/Dirt/Dirt_" + std::string(EPropTypeName(m->mineralType)));
    // At depth 0 the shade is 1, so the painted colour is the kind's own material colour times the
    // style's tint.
    EXPECT_NEAR(c.r, base->color().r * style.tint.r, 1e-4f) << i;
    ++i;
  }
  const float deepSum = deepColours[0].r + deepColours[0].g + deepColours[0].b;
  const auto base = engine::Resources::Load<engine::Material>("MaterIals/Dirt/Dirt_" +
                                                              std::string(EPropTypeName(want[0])));
  // The unshaded colour of block 0's kind at depth 6, rebuilt from its material because the deep
  // layer has been given up. The painted block must be at least a tenth darker than this.
  const glm::vec3 lit = glm::vec3(base->color()) * style.tint;
  EXPECT_LT(deepSum, 0.9f * (lit.r + lit.g + lit.b));
}

TEST_F(PitStyleTest, EachWorldDigsInAStyleOfItsOwn) {
  std::vector<std::unique_ptr<PitStyle>> firsts;
  for (int w = 1; w <= worlds::Count(); ++w) {
    SCOPED_TRACE(w);
    engine::GameObject* root =
        engine::Resources::LoadTemplate("Prefabs/Levels/Level" + std::to_string(w));
    ASSERT_NE(root, nullptr);
    // Compares counts only: as many styles as mines under the world's root.
    EXPECT_EQ(root->GetComponentsInChildren<PitStyle>(true).size(),
              root->GetComponentsInChildren<Level1>(true).size())
        << "every mine has a style";
    firsts.push_back(StyleOf(w, 0));
  }
  // Compares the first mine of each world with every later world's. Indexes start at zero, so
  // index 0 in a message is world 1.
  for (size_t a = 0; a < firsts.size(); ++a)
    for (size_t b = a + 1; b < firsts.size(); ++b) {
      const PitStyle &x = *firsts[a], &y = *firsts[b];
      EXPECT_NE(x.patterns, y.patterns) << a << " " << b;
      EXPECT_TRUE(x.kinds != y.kinds || x.shares != y.shares) << a << " " << b;
      // Seed, depth and cells are the same for both, so a difference can only come from the styles
      // themselves.
      EXPECT_NE(x.KindsAt(1, 0, cells), y.KindsAt(1, 0, cells)) << a << " " << b;
    }
}

}  // namespace
