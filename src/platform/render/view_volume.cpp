// View-volume math of the camera pass, apart from GL so tests reach it.
#include <algorithm>
#include <cmath>

#include "platform/render/render_internal.h"

namespace engine::render_internal {

bool Frustum::Contains(glm::vec3 q, float slack) const {
  for (const auto& p : planes) {
    glm::vec3 n(p);
    if (glm::dot(n, q) + p.w < -slack * glm::length(n)) return false;
  }
  return true;
}

bool Frustum::Sees(glm::vec3 lo, glm::vec3 hi) const {
  for (const auto& p : planes) {
    glm::vec3 n(p);
    glm::vec3 far(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
    if (glm::dot(n, far) + p.w < 0) return false;
  }
  return true;
}

// The rest of the map is neither cleared nor drawn: nothing in view reads it.
glm::ivec4 ShadowTexelsInView(const Frustum& frustum, const glm::mat4& viewProj,
                              const glm::mat4& shadowMatrix, const Bounds& drawn, int mapSize) {
  const glm::ivec4 whole(0, 0, mapSize, mapSize);
  if (drawn.empty()) return whole;
  // The frustum's corners; in double, the far plane is a long way off.
  const glm::dmat4 inv = glm::inverse(glm::dmat4(viewProj));
  glm::vec3 fc[8], bc[8];
  for (int i = 0; i < 8; ++i) {
    glm::dvec4 c = inv * glm::dvec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
    fc[i] = glm::vec3(glm::dvec3(c) / c.w);
    bc[i] = glm::vec3(i & 1 ? drawn.hi.x : drawn.lo.x, i & 2 ? drawn.hi.y : drawn.lo.y,
                      i & 4 ? drawn.hi.z : drawn.lo.z);
  }
  const glm::vec3 size = drawn.hi - drawn.lo;
  const float slack = 1e-3f * std::max({size.x, size.y, size.z, 1.0f});
  auto inBox = [&](glm::vec3 q) {
    return glm::all(glm::greaterThanEqual(q, drawn.lo - slack)) &&
           glm::all(glm::lessThanEqual(q, drawn.hi + slack));
  };
  auto inBoth = [&](glm::vec3 q) { return inBox(q) && frustum.Contains(q, slack); };
  glm::vec2 lo(1e30f), hi(-1e30f);
  auto take = [&](glm::vec3 q) {
    glm::vec4 l = shadowMatrix * glm::vec4(q, 1.0f);
    lo = glm::min(lo, glm::vec2(l));
    hi = glm::max(hi, glm::vec2(l));
  };
  // A corner of the intersection of two convex solids is a corner of one
  // inside the other, or where an edge of one crosses a face of the other.
  for (int i = 0; i < 8; ++i) {
    if (inBox(fc[i])) take(fc[i]);
    if (frustum.Contains(bc[i], slack)) take(bc[i]);
  }
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const int j = i | bit;
      // A frustum edge against the box's six faces.
      for (int axis = 0; axis < 3; ++axis) {
        const float d = fc[j][axis] - fc[i][axis];
        if (std::abs(d) < 1e-12f) continue;
        for (float plane : {drawn.lo[axis], drawn.hi[axis]}) {
          const float t = (plane - fc[i][axis]) / d;
          if (t < 0 || t > 1) continue;
          const glm::vec3 q = fc[i] + (fc[j] - fc[i]) * t;
          if (inBoth(q)) take(q);
        }
      }
      // A box edge against the frustum's six planes.
      for (const glm::vec4& p : frustum.planes) {
        const glm::vec3 n(p);
        const float di = glm::dot(n, bc[i]) + p.w, dj = glm::dot(n, bc[j]) + p.w;
        if ((di < 0) == (dj < 0) || di == dj) continue;
        const glm::vec3 q = bc[i] + (bc[j] - bc[i]) * (di / (di - dj));
        if (inBoth(q)) take(q);
      }
    }
  }
  if (lo.x > hi.x) return glm::ivec4(0);  // nothing drawn is in view
  // Light clip space to texels, plus the filter's reach and a spare texel.
  const float margin = 3.0f;
  const float half = 0.5f * mapSize;
  glm::vec2 t0 = glm::floor((lo + 1.0f) * half - margin);
  glm::vec2 t1 = glm::ceil((hi + 1.0f) * half + margin);
  t0 = glm::clamp(t0, 0.0f, float(mapSize));
  t1 = glm::clamp(t1, 0.0f, float(mapSize));
  return glm::ivec4(int(t0.x), int(t0.y), int(t1.x - t0.x), int(t1.y - t0.y));
}

}  // namespace engine::render_internal
