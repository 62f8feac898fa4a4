/*
 * Checks text from the font up to labels in the world. A Font finds glyphs and measures strings;
 * LayoutText turns a TextRun into one box per visible glyph and, on the way, bakes the distance
 * fields those glyphs still lack into the font's atlas. That side effect is why the atlas test
 * needs a font of its own, while the others share the default one. WrapLines and WorldText are
 * then checked against the same sizes, in pixels and in world units.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/files/files.h"
#include "platform/render/render.h"
#include "platform/render/render_internal.h"
#include "platform/resources/resources.h"
#include "support/test_world.h"

namespace {

using namespace engine;

// EXPECT is used because gtest's ASSERT macros return without a value and so compile only in void
// functions. After a failure the caller still receives the null.
std::shared_ptr<Font> F() {
  auto f = Font::Default();
  EXPECT_NE(f, nullptr);
  return f;
}

TEST(FontTest, DefaultFontBakesAnAtlasHeadless) {
  auto f = F();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->atlas(), nullptr);
  EXPECT_GT(f->atlas()->width(), 0);
  for (char32_t c : {U'0', U'9', U'/', U' ', U'A', U'\u00E9', U'\u2026'})
    EXPECT_NE(f->Find(c), nullptr) << uint32_t(c);
  EXPECT_EQ(f->Find(U'\u4E2D'), nullptr);
  EXPECT_GT(f->lineHeight(), f->ascent());
  // Bytes that are no font must give null.
  EXPECT_EQ(Font::FromTtf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), nullptr);
}

// Glyphs are laid out from their boxes before any distance field is computed;
// a glyph's field, baked when a text first lays it out, must sit exactly in
// its box: the outline inside, the padding ring outside, nothing between the
// boxes. Glyphs no text has drawn stay unbaked.
TEST(FontTest, LazilyBakedAtlasFillsExactlyTheLaidOutBoxes) {
  const std::optional<std::string> ttf =
      Files::ReadAllText(Resources::FullPath("Fonts/DejaVuSans.ttf"));
  ASSERT_TRUE(ttf.has_value());
  auto f = Font::FromTtf(std::vector<uint8_t>(ttf->begin(), ttf->end()));
  ASSERT_NE(f, nullptr);
  // A font of its own: the default one may have been drawn by an earlier test.
  EXPECT_EQ(f->atlas()->handle, 0u) << "nothing goes to GL before a frame draws it";
  // One element per character, so an index here matches glyphs. The run's UTF-8 form of the same
  // text is longer: 10 bytes for 7 characters.
  const std::u32string text = U"Ag0?/\u00E9\u2026";
  std::vector<const Font::Glyph*> glyphs;
  for (char32_t c : text) glyphs.push_back(f->Find(c));
  // Read after the lookups and before the layout, so a change in version can come only from laying
  // the text out.
  const uint32_t blank = f->atlas()->version;
  TextRun run;
  run.text = "Ag0?/\u00E9\u2026";
  run.size = 20;
  run.rect = {0, 0, 400, 100};
  run.wrap = false;
  std::vector<render_internal::GlyphQuad> quads;
  render_internal::LayoutText(run, *f, quads);
  // The text has no spaces, so each of its seven characters must yield a quad.
  ASSERT_EQ(quads.size(), text.size());
  const Texture& atlas = *f->atlas();
  EXPECT_NE(atlas.version, blank) << "the baked glyphs are not uploaded again";
  const uint32_t baked = atlas.version;
  render_internal::LayoutText(run, *f, quads);
  EXPECT_EQ(atlas.version, baked) << "glyphs already baked are baked again";
  const int w = atlas.width(), h = atlas.height();
  std::vector<bool> inBox(size_t(w) * size_t(h), false);
  // Marks the boxes of glyphs found in this range, baked or not. A glyph without width, such as a
  // space, has no box.
  for (char32_t c = 32; c < 0x2800; ++c) {
    const Font::Glyph* g = f->Find(c);
    if (!g || g->size.x <= 0) continue;
    // The v axis runs upwards while pixel rows count from the top, so the upper edge uv.w gives
    // the first row: with h = 100, v from 0.7 to 0.9 covers rows 10 to 29. Rounding is needed
    // because a product such as 9.9999 would otherwise be cut to 9.
    const int x0 = int(std::lround(g->uv.x * w)), x1 = int(std::lround(g->uv.z * w));
    const int y0 = int(std::lround((1 - g->uv.w) * h)), y1 = int(std::lround((1 - g->uv.y) * h));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) inBox[size_t(y) * size_t(w) + size_t(x)] = true;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!inBox[size_t(y) * size_t(w) + size_t(x)]) {
        // Exactly zero, not merely small: a field written past its box would bleed into a
        // neighbour when sampled.
        ASSERT_EQ(atlas.GetPixel(x, y).a, 0.0f) << x << "," << y;
      }
    }
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const Font::Glyph* g = glyphs[i];
    ASSERT_NE(g, nullptr);
    const int x0 = int(std::lround(g->uv.x * w)), x1 = int(std::lround(g->uv.z * w));
    const int y0 = int(std::lround((1 - g->uv.w) * h)), y1 = int(std::lround((1 - g->uv.y) * h));
    float inside = 0, ring = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const float a = atlas.GetPixel(x, y).a;
        // The outermost texels form the ring, the others the inside. A field value above 0.5 lies
        // within the outline, so a glyph baked off its place would push such values into the ring
        // or leave the inside without them.
        if (x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1) {
          ring = std::max(ring, a);
        } else {
          inside = std::max(inside, a);
        }
      }
    EXPECT_GT(inside, 0.5f) << uint32_t(text[i]);
    EXPECT_LT(ring, 0.5f) << uint32_t(text[i]);
  }
  // None of these occur in the text. Their boxes were reserved with the rest, and looking them up
  // must not bake them.
  for (char32_t c : {U'B', U'x', U'7'}) {
    const Font::Glyph* g = f->Find(c);
    ASSERT_NE(g, nullptr);
    const int x0 = int(std::lround(g->uv.x * w)), x1 = int(std::lround(g->uv.z * w));
    const int y0 = int(std::lround((1 - g->uv.w) * h)), y1 = int(std::lround((1 - g->uv.y) * h));
    float most = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) most = std::max(most, atlas.GetPixel(x, y).a);
    EXPECT_EQ(most, 0.0f) << "never drawn, yet baked: " << uint32_t(c);
  }
}

TEST(FontTest, MeasureScalesWithSizeAndLines) {
  auto f = F();
  glm::vec2 one = f->Measure("3 / 12", 10);
  EXPECT_GT(one.x, 10);
  EXPECT_NEAR(one.y, f->lineHeight() * 10, 1e-4);
  glm::vec2 big = f->Measure("3 / 12", 40);
  // Width is linear in size: 40 / 10 = 4 times as wide.
  EXPECT_NEAR(big.x, one.x * 4, 1e-3);
  glm::vec2 two = f->Measure("3 / 12\n1", 10);
  EXPECT_NEAR(two.x, one.x, 1e-4);  // the widest line
  EXPECT_NEAR(two.y, one.y * 2, 1e-4);
  EXPECT_EQ(f->Measure("", 10).x, 0);
  // Unknown characters and broken UTF-8 take the width of '?'.
  EXPECT_NEAR(f->Measure("\xff", 10).x, f->Measure("?", 10).x, 1e-4);
  // Three bytes in UTF-8 but one character, so it counts as a single '?'.
  EXPECT_NEAR(f->Measure("\u4E2D", 10).x, f->Measure("?", 10).x, 1e-4);
}

TEST(TextLayoutTest, AlignmentPlacesTheBlockInItsRectangle) {
  auto f = F();
  struct Case {
    TextAlign h;
    TextVerticalAlign v;
  };
  // Stored as x, y, width, height with y upwards: the sides are at 100 and 400, the bottom at 50
  // and the top at 250.
  const glm::vec4 rect(100, 50, 300, 200);
  for (Case c : {Case{TextAlign::Left, TextVerticalAlign::Top},
                 Case{TextAlign::Center, TextVerticalAlign::Middle},
                 Case{TextAlign::Right, TextVerticalAlign::Bottom}}) {
    TextRun run;
    // Equal letters carry equal padding at both ends, so it cancels out when the centre is taken.
    run.text = "HHHH";
    run.size = 20;
    run.rect = rect;
    run.align = c.h;
    run.verticalAlign = c.v;
    std::vector<render_internal::GlyphQuad> q;
    render_internal::LayoutText(run, *f, q);
    ASSERT_EQ(q.size(), 4u);
    // Quads come in reading order, so the first and last give the horizontal extent; on a single
    // line one glyph is enough for the vertical one.
    float x0 = q.front().min.x, x1 = q.back().max.x;
    float y0 = q.front().min.y, y1 = q.front().max.y;
    float slack = 6;  // the distance field's padding around each glyph
    switch (c.h) {
      case TextAlign::Left:
        EXPECT_NEAR(x0, rect.x, slack);
        break;
      case TextAlign::Center:
        // The middle is 100 + 300 / 2 = 250.
        EXPECT_NEAR((x0 + x1) * 0.5f, rect.x + rect.z * 0.5f, 2);
        break;
      case TextAlign::Right:
        EXPECT_NEAR(x1, rect.x + rect.z, slack);
        break;
    }
    switch (c.v) {
      case TextVerticalAlign::Top:
        EXPECT_NEAR(y1, rect.y + rect.w, slack);
        break;
      case TextVerticalAlign::Middle:
        EXPECT_NEAR((y0 + y1) * 0.5f, rect.y + rect.w * 0.5f, 3);
        break;
      case TextVerticalAlign::Bottom:
        EXPECT_NEAR(y0, rect.y, slack);
        break;
    }
  }
}

TEST(TextLayoutTest, WrappingKeepsLinesInsideTheWidth) {
  auto f = F();
  TextRun run;
  run.text = "hire a worker to dig for you";
  run.size = 20;
  run.rect = {0, 0, 120, 400};
  run.wrap = true;
  auto lines = Overlay::WrapLines(run);
  ASSERT_GT(lines.size(), 1u);
  // Wrapping drops the space at each break. Putting single spaces back must restore the text
  // exactly, which shows that no word was lost, repeated or split.
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(f->Measure(l, 20).x, 120.0f) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, run.text);
  // A word longer than the line is broken rather than overflowing.
  run.text = "WWWWWWWWWWWWWWWWWWWW";
  lines = Overlay::WrapLines(run);
  EXPECT_GT(lines.size(), 1u);
  for (const auto& l : lines) EXPECT_LE(f->Measure(l, 20).x, 120.0f) << l;
  run.wrap = false;
  // Without wrapping the overlong word stays on one line, however far it overflows.
  EXPECT_EQ(Overlay::WrapLines(run).size(), 1u);
}

TEST(WorldTextTest, ExtentIsInWorldUnits) {
  testing_support::TestWorld w;
  auto* t = w->CreateObject("Label")->AddComponent<WorldText>();
  t->text = "3 / 12";
  t->size = 0.5f;
  glm::vec2 e = t->extent();
  // Here size is the height of a whole line, unlike Font::Measure, where a line is lineHeight()
  // times the size.
  EXPECT_NEAR(e.y, 0.5f, 1e-4);
  EXPECT_GT(e.x, 0.5f);
  t->text = "3 / 12\n0";
  // Two lines of 0.5 each.
  EXPECT_NEAR(t->extent().y, 1.0f, 1e-4);
}

}  // namespace
