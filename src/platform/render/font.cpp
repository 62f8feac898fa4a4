/*
 * Turns TrueType data into a Font and UTF-8 text into positioned glyph quads. FontBaker::Bake()
 * measures a fixed set of characters and gives each visible one a place in a single atlas; the
 * distance fields are filled in later, when LayoutText() first meets a glyph, so measuring alone
 * does not touch the atlas. Font measures are for a text size of 1 and are multiplied by the size
 * wanted. Measure(), WrapLinesOf() and LayoutText() all break their text through SplitLines().
 */
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/log/log.h"
#include "platform/render/render_internal.h"
#include "platform/resources/resources.h"

namespace engine {

namespace {

// Size the distance field is baked at, and how far (in baked pixels) the
// field reaches beyond a glyph's outline; outlines up to that width stay clean
// (a quarter of the font size: two pixels and more even on a label a dozen
// pixels tall). Keep overlay.cpp's field units in step.
constexpr float kBakePx = 48.0f;
constexpr int kPadding = 12;
constexpr int kAtlasWidth = 1024;

// Sorted and without repeats because Font::Find() searches the list by halves; U+00D7, for one,
// comes both from the 160..255 range and from the extra list.
std::vector<char32_t> AtlasCharacters() {
  std::vector<char32_t> cs;
  for (char32_t c = 32; c < 127; ++c) cs.push_back(c);
  for (char32_t c = 160; c < 256; ++c) cs.push_back(c);
  for (char32_t c : {U'\u2013', U'\u2014', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022',
                     U'\u2026', U'\u20AC', U'\u2190', U'\u2191', U'\u2192', U'\u2193', U'\u2713',
                     U'\u2715', U'\u221E', U'\u2605', U'\u00D7'})
    cs.push_back(c);
  std::sort(cs.begin(), cs.end());
  cs.erase(std::unique(cs.begin(), cs.end()), cs.end());
  return cs;
}

}  // namespace

// stb_truetype keeps a pointer to the font's bytes in here, so ttf_ must stay alive and unchanged
// as long as this is used.
struct Font::Info {
  stbtt_fontinfo font;
};

struct FontBaker {
  static std::shared_ptr<Font> Bake(std::vector<uint8_t> ttf, std::string name) {
    auto f = std::make_shared<Font>();
    f->name = std::move(name);
    f->ttf_ = std::move(ttf);
    f->info_ = std::make_shared<Font::Info>();
    stbtt_fontinfo& info = f->info_->font;
    // A TrueType file starts with a 12-byte header; shorter data is turned away before stb reads
    // it.
    if (f->ttf_.size() < 12 || stbtt_GetFontOffsetForIndex(f->ttf_.data(), 0) < 0 ||
        !stbtt_InitFont(&info, f->ttf_.data(), stbtt_GetFontOffsetForIndex(f->ttf_.data(), 0)))
      return nullptr;
    float scale = stbtt_ScaleForPixelHeight(&info, kBakePx);
    f->scaleAt1Px_ = scale / kBakePx;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // stb gives the descent as a negative number, kept here as a positive one. The scale maps the
    // span from ascent to descent onto 1, so with 1500, -500 and a gap of 200 the measures are
    // 0.75, 0.25 and 1.1.
    f->ascent_ = float(asc) * f->scaleAt1Px_;
    f->descent_ = float(-desc) * f->scaleAt1Px_;
    f->lineHeight_ = float(asc - desc + gap) * f->scaleAt1Px_;

    // Where each glyph goes is known from its box alone; a glyph's distance
    // field is computed when a text first lays it out for drawing (never in a
    // headless run).
    struct Box {
      int glyph = 0;
      bool empty = true;
      int w = 0, h = 0, xoff = 0, yoff = 0;
    };
    std::vector<char32_t> chars = AtlasCharacters();
    std::vector<Box> boxes;
    for (char32_t c : chars) {
      Box b;
      b.glyph = stbtt_FindGlyphIndex(&info, int(c));
      if ((b.glyph != 0 || c == U' ') && scale != 0.0f) {
        // The box stb_truetype's distance field covers: the glyph's pixel box
        // grown by the padding on every side.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&info, b.glyph, scale, scale, 0.0f, 0.0f, &x0, &y0, &x1,
                                        &y1);
        if (x0 != x1 && y0 != y1) {
          b.empty = false;
          b.w = x1 - x0 + 2 * kPadding;
          b.h = y1 - y0 + 2 * kPadding;
          b.xoff = x0 - kPadding;
          b.yoff = y0 - kPadding;
        }
      }
      boxes.push_back(b);
    }
    // Shelf packing, one pixel apart.
    int x = 1, y = 1, shelf = 0;
    std::vector<glm::ivec2> at(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
      if (boxes[i].empty) continue;
      // A box 40 wide at x = 1000 would need 1041 of the 1024 columns, so it opens a new shelf
      // below the tallest box of this one.
      if (x + boxes[i].w + 1 > kAtlasWidth) {
        x = 1;
        y += shelf + 1;
        shelf = 0;
      }
      at[i] = {x, y};
      x += boxes[i].w + 1;
      shelf = std::max(shelf, boxes[i].h);
    }
    int height = 1;
    while (height < y + shelf + 1) height *= 2;
    f->atlasHeight_ = height;
    f->scale_ = scale;
    for (size_t i = 0; i < chars.size(); ++i) {
      Font::Glyph g;
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&info, int(chars[i]), &adv, &lsb);
      g.advance = float(adv) * f->scaleAt1Px_;
      const Box& b = boxes[i];
      if (!b.empty) {
        g.size = glm::vec2(b.w, b.h) / kBakePx;
        // stb counts y down from the baseline to the box's top; the offset wants the bottom edge
        // counted up. With yoff -40 and h 60 the bottom lies 20 baked pixels under the baseline,
        // which gives -20 / 48.
        g.offset = glm::vec2(float(b.xoff), -float(b.yoff + b.h)) / kBakePx;
        float W = float(kAtlasWidth), H = float(height);
        // Left, bottom, right, top: v counts up from the atlas's last row, hence the 1 - y / H.
        g.uv = {at[i].x / W, 1.0f - float(at[i].y + b.h) / H, float(at[i].x + b.w) / W,
                1.0f - float(at[i].y) / H};
      }
      Font::Box box;
      if (!b.empty) box = {b.glyph, at[i].x, at[i].y, b.w, b.h, false};
      // Every character gets an entry in the three arrays, even one with nothing to draw, so that
      // one index serves them all.
      f->boxes_.push_back(box);
      f->codes_.push_back(chars[i]);
      f->glyphs_.push_back(g);
    }
    return f;
  }

  // The atlas with no glyph in it yet: every distance zero. The text shaders
  // read only its alpha, so it keeps nothing else.
  static std::shared_ptr<Texture> EmptyAtlas(const Font& f) {
    auto atlas = Texture::Alpha(kAtlasWidth, f.atlasHeight_, {});
    atlas->name = f.name + " atlas";
    atlas->wrap = TextureWrap::Clamp;
    return atlas;
  }

  // Computes one glyph's distance field and copies it into its place in the atlas. A pixel on the
  // outline reads 128, and each baked pixel outward takes off 128 / 12, so 6 pixels out gives 64
  // and at kPadding it reaches 0. baked is set first, so a glyph that yields no field is not tried
  // again.
  static void BakeBox(const Font& f, Font::Box& box) {
    box.baked = true;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* data = stbtt_GetGlyphSDF(&f.info_->font, f.scale_, box.glyph, kPadding, 128,
                                            128.0f / kPadding, &w, &h, &xoff, &yoff);
    if (!data) return;
    std::vector<uint8_t>& px = f.atlas()->mutablePixels();
    // The same box as laid out; clipped all the same should stb ever differ.
    const int cw = std::min(w, box.w), ch = std::min(h, box.h);
    for (int row = 0; row < ch; ++row)
      for (int col = 0; col < cw; ++col)
        px[size_t(box.y + row) * kAtlasWidth + size_t(box.x + col)] = data[row * w + col];
    stbtt_FreeSDF(data, nullptr);
  }
};

// Made on first request, so a run that only measures text does not hold the atlas's pixels.
const std::shared_ptr<Texture>& Font::atlas() const {
  if (!atlas_) atlas_ = FontBaker::EmptyAtlas(*this);
  return atlas_;
}

void Font::Bake(const Glyph* g) const {
  // g must point into this font's own glyphs_, as its distance from the start is the index into
  // boxes_; other pointers are ignored.
  if (!g || g < glyphs_.data() || g >= glyphs_.data() + glyphs_.size()) return;
  Box& box = boxes_[size_t(g - glyphs_.data())];
  if (!box.baked && box.w > 0) FontBaker::BakeBox(*this, box);
}

std::shared_ptr<Font> Font::FromTtf(std::vector<uint8_t> ttf, std::string name) {
  return FontBaker::Bake(std::move(ttf), std::move(name));
}

std::shared_ptr<Font> Font::Default() {
  static std::shared_ptr<Font> font = [] {
    auto f = Resources::Load<Font>("Fonts/DejaVuSans");
    if (!f) LogLine("default font Fonts/DejaVuSans.ttf is missing; texts are not drawn");
    return f;
  }();
  return font;
}

const Font::Glyph* Font::Find(char32_t c) const {
  auto it = std::lower_bound(codes_.begin(), codes_.end(), c);
  if (it == codes_.end() || *it != c) return nullptr;
  return &glyphs_[size_t(it - codes_.begin())];
}

float Font::Kerning(char32_t a, char32_t b) const {
  if (!info_) return 0.0f;
  return float(stbtt_GetCodepointKernAdvance(&info_->font, int(a), int(b))) * scaleAt1Px_;
}

namespace {

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell the length: 0 is 1 byte, 110 is 2, 1110 is 3, 11110 is 4;
    // anything else, a stray continuation byte included, gives 0.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + size_t(n) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits. For E2 82 AC, n is 3 and the mask 0x0F leaves 2; two
    // rounds of six bits then make U+20AC.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? size_t(n) : 1;
  }
  return out;
}

std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Characters outside the atlas show as a question mark; the result is null only if that is not
// there either.
const Font::Glyph* GlyphOf(const Font& f, char32_t c) {
  if (const Font::Glyph* g = f.Find(c)) return g;
  return f.Find(U'?');
}

float LineWidth(const Font& f, const std::u32string& line) {
  float w = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (const Font::Glyph* g = GlyphOf(f, line[i])) w += g->advance;
    if (i + 1 < line.size()) w += f.Kerning(line[i], line[i + 1]);
  }
  return w;
}

// Breaks text at each newline and, when wrap is on, at spaces so that lines fit maxWidth, which is
// measured at text size 1. There is at least one line: an empty text gives one empty line, and a
// final newline adds one.
std::vector<std::u32string> SplitLines(const Font& f, const std::u32string& text, bool wrap,
                                       float maxWidth) {
  std::vector<std::u32string> lines;
  std::u32string cur;
  auto flushWrapped = [&](std::u32string para) {
    if (!wrap || maxWidth <= 0) {
      lines.push_back(std::move(para));
      return;
    }
    // Greedy: add words while they fit; a single word wider than the line is
    // broken between characters.
    std::u32string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t j = i;
      while (j < para.size() && para[j] != U' ') ++j;
      std::u32string word = para.substr(i, j - i);
      std::u32string tryLine = line.empty() ? word : line + U' ' + word;
      if (LineWidth(f, tryLine) <= maxWidth || line.empty()) {
        if (line.empty() && LineWidth(f, word) > maxWidth) {
          for (char32_t c : word) {
            // The test for an empty line lets each line take at least one character, however
            // narrow maxWidth is; without it empty lines would be added.
            if (!line.empty() && LineWidth(f, line + c) > maxWidth) {
              lines.push_back(line);
              line.clear();
            }
            line.push_back(c);
          }
        } else {
          line = tryLine;
        }
      } else {
        lines.push_back(line);
        line = word;
        if (LineWidth(f, line) > maxWidth) {
          std::u32string w = line;
          line.clear();
          for (char32_t c : w) {
            if (!line.empty() && LineWidth(f, line + c) > maxWidth) {
              lines.push_back(line);
              line.clear();
            }
            line.push_back(c);
          }
        }
      }
      // Steps over one space. A second one in a row makes an empty word, which keeps double spaces
      // within a line but drops leading ones.
      i = j < para.size() ? j + 1 : j;
    }
    lines.push_back(line);
  };
  for (char32_t c : text) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      flushWrapped(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  flushWrapped(cur);
  return lines;
}

}  // namespace

glm::vec2 Font::Measure(std::string_view utf8, float size) const {
  auto lines = SplitLines(*this, Decode(utf8), false, 0);
  float w = 0;
  for (const auto& l : lines) w = std::max(w, LineWidth(*this, l));
  return glm::vec2(w, float(lines.size()) * lineHeight_) * size;
}

namespace render_internal {

std::vector<std::string> WrapLinesOf(const TextRun& run, const Font& font) {
  float size = std::max(run.size, 0.0f);
  // rect.z is the width in the run's units, so it is divided by the size; a size of 0 gives width
  // 0, which means no wrapping.
  auto lines = SplitLines(font, Decode(run.text), run.wrap, size > 0 ? run.rect.z / size : 0);
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(Encode(l));
  return out;
}

// Appends to out one quad per visible glyph, in a space where y grows upward and run.rect is x, y,
// width and height. Text larger than the rectangle runs over its edges.
void LayoutText(const TextRun& run, const Font& font, std::vector<GlyphQuad>& out) {
  float size = run.size;
  if (!(size > 0) || run.text.empty()) return;
  auto lines = SplitLines(font, Decode(run.text), run.wrap, run.rect.z / size);
  float lineH = font.lineHeight() * size;
  float blockH = lineH * float(lines.size());
  float top;
  switch (run.verticalAlign) {
    case TextVerticalAlign::Top:
      top = run.rect.y + run.rect.w;
      break;
    case TextVerticalAlign::Bottom:
      top = run.rect.y + blockH;
      break;
    default:
      top = run.rect.y + run.rect.w * 0.5f + blockH * 0.5f;
      break;
  }
  // Centre the ascent-descent box of each line within its line height.
  float pad = (font.lineHeight() - font.ascent() - font.descent()) * 0.5f * size;
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    // With a line height of 1.2, ascent 0.8, descent 0.2 and size 10, pad is 1 and the first
    // baseline lies 9 under the top.
    float baseline = top - float(li) * lineH - pad - font.ascent() * size;
    float w = LineWidth(font, line) * size;
    float x = run.rect.x;
    if (run.align == TextAlign::Center) x += (run.rect.z - w) * 0.5f;
    if (run.align == TextAlign::Right) x += run.rect.z - w;
    for (size_t i = 0; i < line.size(); ++i) {
      const Font::Glyph* g = GlyphOf(font, line[i]);
      if (!g) continue;
      if (g->size.x > 0 && g->size.y > 0) {
        font.Bake(g);
        glm::vec2 mn(x + g->offset.x * size, baseline + g->offset.y * size);
        out.push_back(GlyphQuad{mn, mn + g->size * size, g->uv});
      }
      x += g->advance * size;
      if (i + 1 < line.size()) x += font.Kerning(line[i], line[i + 1]) * size;
    }
  }
}

}  // namespace render_internal

namespace {
// Registered while statics are set up, so fonts can be loaded by a path without ".ttf"; the font's
// name is the path's last part, as DejaVuSans for Fonts/DejaVuSans.
const bool kFontLoader = [] {
  Resources::RegisterLoader(typeid(Font), [](const std::string& path) -> std::shared_ptr<void> {
    std::string file = path + ".ttf";
    if (!Resources::Exists(file)) return nullptr;
    // Read at its size: grown a byte at a time, the buffer ends up to twice
    // the font, for as long as the font lives.
    std::ifstream in(Resources::FullPath(file), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
      bytes.clear();
    auto slash = path.find_last_of('/');
    auto f =
        Font::FromTtf(std::move(bytes), slash == std::string::npos ? path : path.substr(slash + 1));
    if (!f) LogLine("cannot read font " + file);
    return f;
  });
  return true;
}();
}  // namespace

}  // namespace engine
