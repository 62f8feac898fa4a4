#include "platform/render/overlay.h"

#include <algorithm>

#include "platform/render/render_internal.h"

namespace engine {

namespace render_internal {
std::vector<std::string> WrapLinesOf(const TextRun& run, const Font& font);
}

namespace Overlay {

namespace {

struct State {
  bool active = false;
  std::vector<Vertex> vertices;
  std::vector<Batch> batches;
  std::vector<glm::vec4> clips;
  std::vector<render_internal::GlyphQuad> glyphs;  // scratch
};
State& S() {
  static State s;
  return s;
}

glm::vec4 CurrentClip() {
  auto& s = S();
  return s.clips.empty() ? glm::vec4(0.0f) : s.clips.back();
}

// Only the newest batch is a candidate: joining an older one would change the drawing order and
// break its consecutive run of vertices. The reference points into the vector, so finish with it
// before the next call, which may reallocate.
Batch& BatchFor(const std::shared_ptr<Texture>& tex, bool sdf, glm::vec4 outline, float outlineW) {
  auto& s = S();
  glm::vec4 clip = CurrentClip();
  if (!s.batches.empty()) {
    Batch& b = s.batches.back();
    if (b.texture == tex && b.distanceField == sdf && b.clip == clip &&
        (!sdf || (b.outlineColor == outline && b.outlineWidth == outlineW)))
      return b;
  }
  Batch b;
  b.texture = tex;
  b.distanceField = sdf;
  b.clip = clip;
  b.outlineColor = outline;
  b.outlineWidth = outlineW;
  b.firstVertex = uint32_t(s.vertices.size());
  s.batches.push_back(b);
  return s.batches.back();
}

// `b` must be the newest batch, because the vertices go at the end of the shared list. Corners
// 0-1-2 and 0-2-3 form the two triangles.
void PushQuad(Batch& b, const glm::vec2 (&c)[4], glm::vec4 uv, glm::vec4 color) {
  auto& v = S().vertices;
  const glm::vec2 t[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(Vertex{c[i], t[i], color});
  b.vertexCount += 6;
}

}  // namespace

bool active() {
  return S().active;
}
void SetActive(bool on) {
  S().active = on;
  if (!on) Clear();
}

void Quad(glm::vec4 r, glm::vec4 color, std::shared_ptr<Texture> texture, glm::vec4 uv) {
  if (!S().active) return;
  const glm::vec2 c[4] = {{r.x, r.y}, {r.x + r.z, r.y}, {r.x + r.z, r.y + r.w}, {r.x, r.y + r.w}};
  Quad(c, color, std::move(texture), uv);
}

void Quad(const glm::vec2 (&corners)[4], glm::vec4 color, std::shared_ptr<Texture> texture,
          glm::vec4 uv) {
  if (!S().active || color.a <= 0.0f) return;
  Batch& b = BatchFor(texture, false, glm::vec4(0.0f), 0.0f);
  PushQuad(b, corners, uv, color);
}

void Text(const TextRun& run) {
  auto& s = S();
  if (!s.active || run.text.empty() || run.color.a <= 0.0f) return;
  std::shared_ptr<Font> font = run.font ? run.font : Font::Default();
  if (!font) return;
  s.glyphs.clear();
  render_internal::LayoutText(run, *font, s.glyphs);
  if (s.glyphs.empty()) return;
  // Outline width in distance-field units, which the text shader takes off
  // the edge's threshold: the atlas's field falls from 0.5 at a glyph's edge
  // to 0 twelve pixels out at its 48-pixel bake (font.cpp), so one font
  // size is two units. (Taking the width as a share of the font size drew
  // outlines far thinner than asked, too thin to set text apart.)
  constexpr float kFieldUnitsPerFontSize = 48.0f / 12.0f * 0.5f;
  float w = run.size > 0 ? run.outlineWidth / run.size * kFieldUnitsPerFontSize : 0.0f;
  glm::vec4 oc = run.outlineWidth > 0 ? run.outlineColor : glm::vec4(0.0f);
  Batch& b = BatchFor(font->atlas(), true, oc, oc.a > 0 ? w : 0.0f);
  for (const auto& g : s.glyphs) {
    const glm::vec2 c[4] = {
        {g.min.x, g.min.y}, {g.max.x, g.min.y}, {g.max.x, g.max.y}, {g.min.x, g.max.y}};
    PushQuad(b, c, g.uv, run.color);
  }
}

glm::vec2 MeasureText(std::string_view text, float size, const Font* font) {
  if (font) return font->Measure(text, size);
  auto f = Font::Default();
  return f ? f->Measure(text, size) : glm::vec2(0.0f);
}

std::vector<std::string> WrapLines(const TextRun& run) {
  std::shared_ptr<Font> font = run.font ? run.font : Font::Default();
  if (!font) return {run.text};
  return render_internal::WrapLinesOf(run, *font);
}

// Stores the intersection, so the top entry alone is the full clip: {80, 50, 60, 20} inside {0, 0,
// 100, 100} becomes {80, 50, 20, 20}.
void PushClip(glm::vec4 rect) {
  auto& s = S();
  if (!s.clips.empty()) {
    glm::vec4 c = s.clips.back();
    float x0 = std::max(c.x, rect.x), y0 = std::max(c.y, rect.y);
    float x1 = std::min(c.x + c.z, rect.x + rect.z), y1 = std::min(c.y + c.w, rect.y + rect.w);
    rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  // A clip of zero size would read as "no clip"; keep it a speck off screen.
  if (rect.z <= 0 || rect.w <= 0) rect = {-10, -10, 1e-3f, 1e-3f};
  s.clips.push_back(rect);
}

void PopClip() {
  auto& s = S();
  if (!s.clips.empty()) s.clips.pop_back();
}

const std::vector<Vertex>& vertices() {
  return S().vertices;
}
const std::vector<Batch>& batches() {
  return S().batches;
}
// Also drops clips still pushed, so an unmatched PushClip cannot affect the next list.
void Clear() {
  auto& s = S();
  s.vertices.clear();
  s.batches.clear();
  s.clips.clear();
}

}  // namespace Overlay
}  // namespace engine
