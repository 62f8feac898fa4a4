// Meshes of the pit's scenery. "PitBox" is a unit cube centred on its origin
// whose top and bottom faces are sub-mesh 0 and whose four sides are sub-mesh
// 1, so a wall or platform takes its side texture from material 1. Side
// texture coordinates run 0..1 up each face, which the dirt wall's texture
// scale tiles with the depth.
#include <array>

#include "platform/render/mesh.h"

namespace {

std::shared_ptr<engine::Mesh> BuildPitBox() {
  auto m = std::make_shared<engine::Mesh>();
  auto face = [&m](glm::vec3 n, glm::vec3 u, glm::vec3 v) {
    const uint32_t base = uint32_t(m->positions.size());
    const glm::vec3 c = 0.5f * n;
    const std::array<glm::vec2, 4> uv{glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1),
                                      glm::vec2(0, 1)};
    for (const glm::vec2& t : uv) {
      m->positions.push_back(c + (t.x - 0.5f) * u + (t.y - 0.5f) * v);
      m->normals.push_back(n);
      m->uvs.push_back(t);
    }
    // Left-handed world: a face seen from outside has its algebraic cross
    // product pointing away from the viewer, that is against its normal.
    uint32_t a = base, b = base + 1, d = base + 2, e = base + 3;
    if (glm::dot(glm::cross(m->positions[b] - m->positions[a], m->positions[d] - m->positions[a]),
                 n) > 0)
      std::swap(b, e);
    m->indices.insert(m->indices.end(), {a, b, d, a, d, e});
  };
  const uint32_t capsStart = 0;
  face({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  face({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
  const uint32_t sidesStart = uint32_t(m->indices.size());
  face({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
  face({0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
  face({-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
  face({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  m->subMeshes = {engine::SubMesh{capsStart, sidesStart},
                  engine::SubMesh{sidesStart, uint32_t(m->indices.size()) - sidesStart}};
  m->name = "PitBox";
  m->RecalculateBounds();
  return m;
}

const bool kRegistered = [] {
  engine::Mesh::Register("PitBox", BuildPitBox());
  return true;
}();

}  // namespace
