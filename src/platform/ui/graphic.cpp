/*
 * Draws images and text into the four corners handed in, passing quads and text runs to the
 * overlay. An image first narrows its quad to the sprite's aspect if asked, then draws it filled,
 * cut into nine slices or whole. Both kinds of graphic multiply their colour by the tint, draw
 * nothing at zero alpha, and read their RectTransform when they need sizes in UI units.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"

namespace engine {

namespace {

using Corners = std::array<glm::vec2, 4>;  // bottom left, bottom right, top right, top left

// The part of a (parallelogram) quad between fractions u0..u1 and v0..v1.
Corners SubQuad(const Corners& c, float u0, float v0, float u1, float v1) {
  // Only three corners are read and the fourth is implied by the two edges, so rotated quads work
  // too.
  glm::vec2 du = c[1] - c[0], dv = c[3] - c[0];
  auto at = [&](float u, float v) { return c[0] + du * u + dv * v; };
  return {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
}

void Submit(const Corners& c, glm::vec4 color, const std::shared_ptr<Texture>& tex, glm::vec4 uv) {
  const glm::vec2 q[4] = {c[0], c[1], c[2], c[3]};
  Overlay::Quad(q, color, tex, uv);
}

}  // namespace

// ----------------------------------------------------------------- Graphic --

RectTransform* Graphic::rectTransform() const {
  return RectTransform::Ensure(gameObject());
}

void Graphic::OnCreate() {
  RectTransform::Ensure(gameObject());
}

// ------------------------------------------------------------------- Image --

void Image::Draw(const Corners& corners, glm::vec4 tint) const {
  glm::vec4 c = color * tint;
  if (c.w <= 0.0f) return;
  std::shared_ptr<Texture> tex = sprite ? sprite->texture() : nullptr;
  glm::vec4 uv = sprite ? sprite->uv() : glm::vec4(0, 0, 1, 1);
  Corners q = corners;

  if (preserveAspect && sprite && sprite->size().x > 0 && sprite->size().y > 0) {
    Rect r = rectTransform()->rect();
    if (r.width > 0 && r.height > 0) {
      float want = sprite->size().x / sprite->size().y, have = r.width / r.height;
      if (have > want) {
        // A square sprite in a 200x100 rectangle has want 1 and have 2, so f is 0.5 and the quad
        // keeps the middle from 0.25 to 0.75.
        float f = want / have;
        q = SubQuad(q, 0.5f - f * 0.5f, 0, 0.5f + f * 0.5f, 1);
      } else {
        float f = have / want;
        q = SubQuad(q, 0, 0.5f - f * 0.5f, 1, 0.5f + f * 0.5f);
      }
    }
  }

  if (type == ImageType::Filled) {
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    if (fillMethod == FillMethod::Horizontal) {
      // Origin 1 fills from the right, or from the top when vertical; other values fill from the
      // left or bottom. The texture is cut by the same fraction as the quad, so the picture is
      // uncovered rather than squeezed: at 0.25 from the right, both keep their last quarter.
      if (fillOrigin == 1) {
        q = SubQuad(q, 1 - f, 0, 1, 1);
        uv.x = lerp(uv.x, uv.z, 1 - f);
      } else {
        q = SubQuad(q, 0, 0, f, 1);
        uv.z = lerp(uv.x, uv.z, f);
      }
    } else {
      if (fillOrigin == 1) {
        q = SubQuad(q, 0, 1 - f, 1, 1);
        uv.y = lerp(uv.y, uv.w, 1 - f);
      } else {
        q = SubQuad(q, 0, 0, 1, f);
        uv.w = lerp(uv.y, uv.w, f);
      }
    }
    Submit(q, c, tex, uv);
    return;
  }

  if (type == ImageType::Sliced && sprite && sprite->border != glm::vec4(0.0f)) {
    Rect r = rectTransform()->rect();
    glm::vec2 px = sprite->size();
    if (r.width > 0 && r.height > 0 && px.x > 0 && px.y > 0) {
      // Borders keep one sprite pixel per UI unit, shrinking only when they do not fit.
      glm::vec4 b = sprite->border;  // left, bottom, right, top
      // Borders of 30 and 30 in a width of 40 give a factor of 2/3, so each takes 20 units. The
      // lower limit on the divisor covers borders that add up to zero.
      float sx = std::min(1.0f, r.width / std::max(b.x + b.z, 1e-6f));
      float sy = std::min(1.0f, r.height / std::max(b.y + b.w, 1e-6f));
      float qu[4] = {0, b.x * sx / r.width, 1 - b.z * sx / r.width, 1};
      float qv[4] = {0, b.y * sy / r.height, 1 - b.w * sy / r.height, 1};
      // The texture cuts use the unshrunk border, so its whole artwork is squeezed into the
      // smaller space. A border of 10 on a 40 pixel sprite with full texture range cuts at 0.25
      // and 0.75.
      float tu[4] = {uv.x, uv.x + (uv.z - uv.x) * b.x / px.x, uv.z - (uv.z - uv.x) * b.z / px.x,
                     uv.z};
      float tv[4] = {uv.y, uv.y + (uv.w - uv.y) * b.y / px.y, uv.w - (uv.w - uv.y) * b.w / px.y,
                     uv.w};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          // Skips slices without area, such as the column of a zero border or a middle squeezed
          // out by the borders.
          if (qu[i + 1] <= qu[i] || qv[j + 1] <= qv[j]) continue;
          Submit(SubQuad(q, qu[i], qv[j], qu[i + 1], qv[j + 1]), c, tex,
                 {tu[i], tv[j], tu[i + 1], tv[j + 1]});
        }
      return;
    }
  }
  Submit(q, c, tex, uv);
}

// -------------------------------------------------------------------- Text --

void Text::Draw(const Corners& corners, glm::vec4 tint) const {
  glm::vec4 c = color * tint;
  if (c.w <= 0.0f || text.empty()) return;
  Rect r = rectTransform()->rect();
  // Drawn length per UI unit, taken from the bottom edge, or from the left edge when the width is
  // zero. A rectangle 100 units wide drawn 180 long gives 1.8, so font size 20 becomes 36.
  float pixelsPerUnit = 0.0f;
  if (r.width > 0)
    pixelsPerUnit = glm::length(corners[1] - corners[0]) / r.width;
  else if (r.height > 0)
    pixelsPerUnit = glm::length(corners[3] - corners[0]) / r.height;
  // Written as a negation so that NaN is turned away as well as zero.
  if (!(pixelsPerUnit > 0.0f)) return;
  // The run gets the upright box around the corners, so a rotated rectangle does not rotate its
  // text.
  glm::vec2 lo = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
  glm::vec2 hi = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
  TextRun run;
  run.text = text;
  run.rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  run.size = fontSize * pixelsPerUnit;
  run.color = c;
  run.align = alignment;
  run.verticalAlign = verticalAlignment;
  run.wrap = wrap;
  run.font = font;
  // The outline takes only the tint's alpha, so it fades with the text but keeps its own colour.
  run.outlineColor = outlineColor * glm::vec4(1, 1, 1, tint.w);
  run.outlineWidth = outlineWidth * pixelsPerUnit;
  Overlay::Text(run);
}

QUARRY_COMPONENT_NAMED(Image, Image);
QUARRY_COMPONENT_NAMED(Text, Text);

}  // namespace engine
