#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/render.h"
#include "support/test_world.h"

namespace {

using namespace engine;

struct BuiltIn {
  const char* name;
  glm::vec3 min, max;
};

const BuiltIn kBuiltIns[] = {
    {"Cube", glm::vec3(-0.5f), glm::vec3(0.5f)},
    {"Sphere", glm::vec3(-0.5f), glm::vec3(0.5f)},
    {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    {"Plane", {-5, 0, -5}, {5, 0, 5}},
};

// A built-in and its coarse version, if it has one: both must keep the shape's
// extent, and the coarse one is drawn in its place.
std::vector<std::shared_ptr<Mesh>> ShapesOf(const char* name) {
  auto m = Mesh::Find(name);
  if (!m) return {};
  if (m->coarse) return {m, m->coarse};
  return {m};
}

TEST(MeshTest, BuiltInsHaveTheirDocumentedExtent) {
  for (const auto& b : kBuiltIns) {
    ASSERT_NE(Mesh::Find(b.name), nullptr) << b.name;
    for (const auto& m : ShapesOf(b.name)) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m->boundsMin[i], b.min[i], 1e-3f) << b.name;
        EXPECT_NEAR(m->boundsMax[i], b.max[i], 1e-3f) << b.name;
      }
      EXPECT_EQ(m->positions.size(), m->normals.size());
      EXPECT_EQ(m->positions.size(), m->uvs.size());
      EXPECT_EQ(m->indices.size() % 3, 0u);
      for (uint32_t i : m->indices) ASSERT_LT(i, m->positions.size()) << b.name;
      EXPECT_EQ(m->subMeshCount(), 1) << b.name;
    }
  }
  EXPECT_EQ(Mesh::Find("Teapot"), nullptr);
}

TEST(MeshTest, RoundBuiltInsHaveCoarserVersions) {
  for (const char* name : {"Sphere", "Cylinder"}) {
    auto m = Mesh::Find(name);
    ASSERT_NE(m->coarse, nullptr) << name;
    EXPECT_LT(m->coarse->indices.size() * 2, m->indices.size()) << name;
    EXPECT_EQ(m->coarse->coarse, nullptr) << name;
  }
  EXPECT_EQ(Mesh::Find("Cube")->coarse, nullptr);
}

// Back faces are culled, so every triangle must face where its normals say:
// in our left-handed world that is a clockwise order seen from outside,
// i.e. the algebraic cross product points against the normal.
TEST(MeshTest, TrianglesFaceTheirNormals) {
  for (const auto& b : kBuiltIns) {
    for (const auto& m : ShapesOf(b.name)) {
      int wrong = 0;
      for (size_t t = 0; t < m->indices.size(); t += 3) {
        glm::vec3 p0 = m->positions[m->indices[t]], p1 = m->positions[m->indices[t + 1]],
                  p2 = m->positions[m->indices[t + 2]];
        glm::vec3 n = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] +
                      m->normals[m->indices[t + 2]];
        glm::vec3 c = glm::cross(p1 - p0, p2 - p0);
        if (glm::length(c) < 1e-9f) continue;  // the sphere's poles
        if (glm::dot(c, n) >= 0) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << b.name;
    }
  }
  // The quad faces -z: a camera in front of it (looking along +z) sees it.
  auto quad = Mesh::Find("Quad");
  EXPECT_EQ(quad->normals[0], glm::vec3(0, 0, -1));
}

TEST(MeshTest, RegisteredMeshesAreFoundByRenderers) {
  testing_support::TestWorld w;
  auto box = Mesh::Box({0, 0, 0}, {2, 1, 1});
  Mesh::Register("Test/Slab", box);
  auto* r = w->CreateObject("Slab")->AddComponent<MeshRenderer>();
  r->mesh = "Test/Slab";
  EXPECT_EQ(r->meshData(), box);
  r->transform().SetPosition({10, 0, 0});
  r->transform().SetLocalScale({1, 3, 1});
  glm::vec3 lo, hi;
  r->GetWorldBounds(lo, hi);
  EXPECT_NEAR(lo.x, 10, 1e-5);
  EXPECT_NEAR(hi.x, 12, 1e-5);
  EXPECT_NEAR(hi.y, 3, 1e-5);
  r->mesh = "Sphere";
  EXPECT_EQ(r->meshData(), Mesh::Find("Sphere"));
  Mesh::Register("Test/Slab", nullptr);
  EXPECT_EQ(Mesh::Find("Test/Slab"), nullptr);
}

}  // namespace
