// Screen-space drawing for the UI: coloured or textured quads and text runs,
// drawn in submission order after the 3D scene and the screen effects.
// Submit during the render phase (a FrameSystem's OnRender) or in OnPostRender;
// the list is drawn and cleared when the window presents the frame. Headless
// every call returns at once and nothing is kept.
// Coordinates are screen pixels with the origin at the bottom left.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/scene/reflect.h"

namespace engine {

// A font baked into a distance-field atlas with stb_truetype, so one atlas
// serves every size. Resources::Load<engine::Font>("Fonts/DejaVuSans") reads
// assets/Fonts/DejaVuSans.ttf.
class Font {
 public:
  struct Glyph {
    glm::vec2 size{0.0f};    // quad size at 1 px font size
    glm::vec2 offset{0.0f};  // from the pen to the quad's bottom left, at 1 px
    float advance = 0.0f;    // at 1 px
    glm::vec4 uv{0.0f};      // u0, v0, u1, v1 (v = 0 at the atlas bottom)
  };
  // nullptr when the bytes are not a font.
  static std::shared_ptr<Font> FromTtf(std::vector<uint8_t> ttf, std::string name = {});
  // The engine's default font (DejaVu Sans), loaded once.
  static std::shared_ptr<Font> Default();

  std::string name;
  // The distance-field atlas. A glyph's field is baked the first time a text
  // with it is laid out for drawing; the rest of the atlas stays empty.
  const std::shared_ptr<Texture>& atlas() const;
  // Bakes `g` (one of this font's glyphs) into the atlas unless it is there.
  void Bake(const Glyph* g) const;
  // nullptr for characters outside the atlas (drawn as '?').
  const Glyph* Find(char32_t c) const;
  float ascent() const { return ascent_; }    // at 1 px, above the baseline
  float descent() const { return descent_; }  // at 1 px, below (positive)
  float lineHeight() const { return lineHeight_; }
  float Kerning(char32_t a, char32_t b) const;  // at 1 px
  // Width of the widest line and height of all lines, in pixels at `size`.
  glm::vec2 Measure(std::string_view utf8, float size) const;

 private:
  friend struct FontBaker;
  std::vector<uint8_t> ttf_;
  std::vector<Glyph> glyphs_;    // by index from Find's table
  std::vector<char32_t> codes_;  // sorted, parallel to glyphs_
  struct Box {
    int glyph = 0, x = 0, y = 0, w = 0, h = 0;  // its place in the atlas
    bool baked = false;
  };
  mutable std::vector<Box> boxes_;  // parallel to glyphs_; w == 0: nothing to bake
  mutable std::shared_ptr<Texture> atlas_;
  int atlasHeight_ = 1;
  float scale_ = 0.0f;  // stb_truetype scale at the baked size
  float ascent_ = 0.8f, descent_ = 0.2f, lineHeight_ = 1.2f;
  float scaleAt1Px_ = 0.0f;  // stb_truetype scale for a 1 px font
  struct Info;
  std::shared_ptr<Info> info_;
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };
// Alignments read from prefab data as names ("Left", "Center", "Top", ...) or numbers.
template <>
struct FieldTraits<TextAlign> {
  static void Read(TextAlign& f, const Json& j, ReadContext&);
  static void Copy(TextAlign& d, const TextAlign& s, const RemapTable&) { d = s; }
};
template <>
struct FieldTraits<TextVerticalAlign> {
  static void Read(TextVerticalAlign& f, const Json& j, ReadContext&);
  static void Copy(TextVerticalAlign& d, const TextVerticalAlign& s, const RemapTable&) { d = s; }
};

// One block of text laid out inside a rectangle.
struct TextRun {
  std::string text;      // UTF-8; '\n' breaks lines
  glm::vec4 rect{0.0f};  // x, y, width, height in pixels
  float size = 32.0f;    // font size in pixels (line height is about 1.2x)
  glm::vec4 color{1.0f};
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
  bool wrap = false;             // break lines at word boundaries to fit the width
  std::shared_ptr<Font> font;    // default font when empty
  glm::vec4 outlineColor{0.0f};  // alpha 0: no outline
  float outlineWidth = 0.0f;     // pixels
};

namespace Overlay {

// False headless: nothing submitted is drawn (callers may skip building).
bool active();

// A rectangle (x, y, width, height) filled with `color`, or with `texture`'s
// region `uv` (u0, v0, u1, v1; v = 0 at the image bottom) tinted by `color`.
void Quad(glm::vec4 rect, glm::vec4 color, std::shared_ptr<Texture> texture = nullptr,
          glm::vec4 uv = {0, 0, 1, 1});
// Any four corners (bottom left, bottom right, top right, top left), for
// rotated or skewed controls.
void Quad(const glm::vec2 (&corners)[4], glm::vec4 color,
          std::shared_ptr<Texture> texture = nullptr, glm::vec4 uv = {0, 0, 1, 1});
void Text(const TextRun& run);
// Size in pixels that `text` takes at `size` (no wrapping).
glm::vec2 MeasureText(std::string_view text, float size, const Font* font = nullptr);
// Lines `run` breaks into with its wrapping (layout helper; works headless).
std::vector<std::string> WrapLines(const TextRun& run);

// Clips later submissions to a rectangle (intersected with the current one).
void PushClip(glm::vec4 rect);
void PopClip();

// --- Backend (the renderer and tests) ---
struct Vertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
};
struct Batch {
  std::shared_ptr<Texture> texture;  // nullptr: plain colour
  bool distanceField = false;        // text from a font atlas
  glm::vec4 clip{0.0f};              // zero size: no clip
  uint32_t firstVertex = 0, vertexCount = 0;
  glm::vec4 outlineColor{0.0f};
  float outlineWidth = 0.0f;  // in atlas distance units
};
void SetActive(bool on);
const std::vector<Vertex>& vertices();
const std::vector<Batch>& batches();
void Clear();

}  // namespace Overlay
}  // namespace engine
