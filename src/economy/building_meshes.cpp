// Meshes of finished structures, drawn by a structure's block group in one
// piece once the last block is in. Both fill the unit cube centred on their
// origin (the block group is scaled to the blocks' size) and face -z, towards
// the pad and the camera. Sub-mesh 0 is the walls, 1 the roof, 2 the door and
// trim, 3 the windows, so a renderer gives each its own material.
//   "House": walls under a gable roof whose ridge runs along x.
//   "Tower": a narrower body under a pointed roof.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/render/mesh.h"

namespace {

class Builder {
 public:
  explicit Builder(int parts) : parts_(size_t(parts)) {}

  // A flat polygon (3 or 4 corners) of `part`, seen from the side `outward` points to.
  void Face(int part, std::vector<glm::vec3> p, glm::vec3 outward) {
    glm::vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
    if (glm::dot(n, outward) < 0.0f) n = -n;
    // Left-handed world: a face seen from outside has its algebraic cross
    // product pointing against its normal.
    if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n) > 0.0f) std::swap(p[1], p.back());
    Part& out = parts_[size_t(part)];
    const uint32_t base = uint32_t(out.positions.size());
    // Texture coordinates from the face's own plane, so planks and blocks tile.
    const glm::vec3 u = glm::normalize(p[1] - p[0]);
    const glm::vec3 v = glm::cross(n, u);
    for (const glm::vec3& q : p) {
      out.positions.push_back(q);
      out.normals.push_back(n);
      out.uvs.push_back({glm::dot(q - p[0], u), glm::dot(q - p[0], v)});
    }
    for (uint32_t i = 1; i + 1 < p.size(); ++i)
      out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
  }

  // The four sides and the top and bottom of a box.
  void Box(int part, glm::vec3 lo, glm::vec3 hi, bool top = true) {
    const glm::vec3 c = (lo + hi) * 0.5f;
    auto at = [&](int x, int y, int z) {
      return glm::vec3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
    };
    Face(part, {at(0, 0, 0), at(1, 0, 0), at(1, 1, 0), at(0, 1, 0)}, at(0, 0, 0) - c);
    Face(part, {at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)}, at(0, 0, 1) - c);
    Face(part, {at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0)}, at(0, 0, 0) - c);
    Face(part, {at(1, 0, 0), at(1, 0, 1), at(1, 1, 1), at(1, 1, 0)}, at(1, 0, 0) - c);
    if (top) Face(part, {at(0, 1, 0), at(1, 1, 0), at(1, 1, 1), at(0, 1, 1)}, {0, 1, 0});
    Face(part, {at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)}, {0, -1, 0});
  }

  // A panel standing just in front of the -z face at depth z.
  void FrontPanel(int part, float x0, float x1, float y0, float y1, float z) {
    Face(part, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 0, -1});
  }

  std::shared_ptr<engine::Mesh> Done(const char* name) {
    auto m = std::make_shared<engine::Mesh>();
    for (const Part& p : parts_) {
      const uint32_t base = uint32_t(m->positions.size());
      const uint32_t first = uint32_t(m->indices.size());
      m->positions.insert(m->positions.end(), p.positions.begin(), p.positions.end());
      m->normals.insert(m->normals.end(), p.normals.begin(), p.normals.end());
      m->uvs.insert(m->uvs.end(), p.uvs.begin(), p.uvs.end());
      for (uint32_t i : p.indices) m->indices.push_back(base + i);
      m->subMeshes.push_back({first, uint32_t(m->indices.size()) - first});
    }
    m->name = name;
    m->RecalculateBounds();
    return m;
  }

 private:
  struct Part {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
  };
  std::vector<Part> parts_;
};

constexpr int kWalls = 0, kRoof = 1, kTrim = 2, kWindows = 3;

void DoorAndWindows(Builder& b, float front, float wallTop, bool pair) {
  const float z = front - 0.004f;
  b.FrontPanel(kTrim, -0.14f, 0.14f, -0.5f, -0.08f, z);   // door
  b.FrontPanel(kTrim, -0.17f, 0.17f, -0.06f, -0.03f, z);  // lintel
  const float wy0 = -0.22f, wy1 = std::min(wallTop - 0.08f, 0.02f);
  for (float cx : pair ? std::array<float, 2>{-0.32f, 0.32f} : std::array<float, 2>{0.0f, 0.0f}) {
    const float y0 = pair ? wy0 : wallTop - 0.3f, y1 = pair ? wy1 : wallTop - 0.12f;
    b.FrontPanel(kTrim, cx - 0.11f, cx + 0.11f, y0 - 0.02f, y1 + 0.02f, z);
    b.FrontPanel(kWindows, cx - 0.09f, cx + 0.09f, y0, y1, z - 0.002f);
    if (!pair) break;
  }
}

std::shared_ptr<engine::Mesh> BuildHouse() {
  Builder b(4);
  const float eaves = 0.12f, ridge = 0.5f;
  b.Box(kWalls, {-0.47f, -0.5f, -0.45f}, {0.47f, eaves, 0.45f}, false);
  // Gable ends under the roof.
  for (float x : {-0.47f, 0.47f})
    b.Face(kWalls, {{x, eaves, -0.45f}, {x, eaves, 0.45f}, {x, ridge - 0.03f, 0.0f}}, {x, 0, 0});
  // Roof slopes, overhanging the walls, and their undersides.
  const float ox = 0.5f, oz = 0.5f, low = eaves - 0.04f;
  for (float s : {-1.0f, 1.0f}) {
    const std::vector<glm::vec3> slope{
        {-ox, low, s * oz}, {ox, low, s * oz}, {ox, ridge, 0.0f}, {-ox, ridge, 0.0f}};
    b.Face(kRoof, slope, {0.0f, 1.0f, s});
    b.Face(kTrim, slope, {0.0f, -1.0f, -s});
  }
  b.Box(kTrim, {-0.5f, -0.5f, -0.48f}, {0.5f, -0.44f, 0.48f});  // footing
  DoorAndWindows(b, -0.45f, eaves, true);
  return b.Done("House");
}

std::shared_ptr<engine::Mesh> BuildTower() {
  Builder b(4);
  const float top = 0.18f, apex = 0.5f, w = 0.36f;
  b.Box(kWalls, {-w, -0.5f, -w}, {w, top, w}, false);
  b.Box(kTrim, {-w - 0.03f, top - 0.05f, -w - 0.03f}, {w + 0.03f, top, w + 0.03f});  // cornice
  const float e = 0.5f;
  const std::array<glm::vec3, 4> base{glm::vec3{-e, top, -e}, glm::vec3{e, top, -e},
                                      glm::vec3{e, top, e}, glm::vec3{-e, top, e}};
  for (size_t i = 0; i < 4; ++i) {
    const glm::vec3 a = base[i], c = base[(i + 1) % 4];
    const glm::vec3 out = glm::vec3((a.x + c.x) * 0.5f, 0.3f, (a.z + c.z) * 0.5f);
    b.Face(kRoof, {a, c, {0.0f, apex, 0.0f}}, out);
  }
  b.Face(kTrim, {base[0], base[1], base[2], base[3]}, {0, -1, 0});
  DoorAndWindows(b, -w, top, false);
  return b.Done("Tower");
}

const bool kRegistered = [] {
  engine::Mesh::Register("House", BuildHouse());
  engine::Mesh::Register("Tower", BuildTower());
  return true;
}();

}  // namespace
