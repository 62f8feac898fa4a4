/*
 * Generates the built-in meshes from formulas, shares them by name through a mutex-guarded table,
 * and implements the renderers that use them. A renderer stores mesh names and looks the geometry
 * up when it is needed, then carries the mesh's local bounds into world space. Materials start out
 * shared between renderers and are cloned the first time a renderer asks for its own. The closing
 * part reads and copies the body parts from which a skinned renderer is assembled.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <mutex>
#include <unordered_map>

#include "platform/render/render_internal.h"

namespace engine {

// ---------------------------------------------------------------- Mesh

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  boundsMin = boundsMax = positions[0];
  for (const auto& p : positions) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
}

SubMesh Mesh::subMesh(int i) const {
  // A mesh without submeshes acts as a single one spanning all indices. Otherwise an index out of
  // range is clamped to the nearest submesh, so -1 gives the first.
  if (subMeshes.empty()) return SubMesh{0, uint32_t(indices.size())};
  i = std::clamp(i, 0, int(subMeshes.size()) - 1);
  return subMeshes[size_t(i)];
}

namespace {

// Builds meshes whose triangles face the given normal when seen from outside
// (the winding is derived, so builders only state which way a face looks).
struct MeshBuilder {
  std::shared_ptr<Mesh> m = std::make_shared<Mesh>();
  uint32_t Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m->positions.push_back(p);
    m->normals.push_back(n);
    m->uvs.push_back(uv);
    return uint32_t(m->positions.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    glm::vec3 pa = m->positions[a], pb = m->positions[b], pc = m->positions[c];
    // The summed vertex normals tell which way the face looks, so all three vertices need their
    // normals before this call. For the quad, the cross product is (0, 0, 1) and the sum (0, 0,
    // -3); the dot product is negative and the order stays.
    glm::vec3 n = m->normals[a] + m->normals[b] + m->normals[c];
    // Left-handed world: a triangle that shows its front to a viewer has its
    // algebraic cross product pointing away from that viewer.
    if (glm::dot(glm::cross(pb - pa, pc - pa), n) > 0) std::swap(b, c);
    m->indices.insert(m->indices.end(), {a, b, c});
  }
  // Corners must follow one another around the edge, in either direction, because the face is
  // split along the diagonal from a to c.
  void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // Call this last: the bounds cover only the vertices added so far.
  std::shared_ptr<Mesh> Done(const char* name) {
    m->name = name;
    m->RecalculateBounds();
    return m;
  }
};

std::shared_ptr<Mesh> BuildBox(glm::vec3 lo, glm::vec3 hi, const char* name) {
  MeshBuilder b;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  // Centre and half size. Expects lo <= hi on each axis; a negative half size would mirror the
  // corners while the normals stayed put.
  glm::vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face.
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // Perpendicular to both n and u, so n, u and v together reach the corners: for n = (1, 0, 0),
    // u is (0, 1, 0) and v is (0, 0, 1).
    glm::vec3 v = glm::cross(n, u);
    uint32_t idx[4];
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      glm::vec3 p = c + (n + u * corners[i].x + v * corners[i].y) * h;
      // Each face gets its own four vertices, 24 in all, because a corner shared between faces
      // could not hold three flat normals. Corners from -1 to 1 map to texture coordinates from 0
      // to 1.
      idx[i] = b.Vertex(p, n, (corners[i] + 1.0f) * 0.5f);
    }
    b.QuadFace(idx[0], idx[1], idx[2], idx[3]);
  }
  return b.Done(name);
}

std::shared_ptr<Mesh> BuildSphere(int rings, int segs) {
  MeshBuilder b;
  for (int r = 0; r <= rings; ++r) {
    float v = float(r) / rings, phi = v * glm::pi<float>();
    // The last column repeats the position of the first so that u can run up to 1 at the seam
    // instead of jumping back to 0.
    for (int s = 0; s <= segs; ++s) {
      float u = float(s) / segs, th = u * glm::two_pi<float>();
      // phi runs from the bottom pole (y = -1) to the top one (y = 1). On a sphere the unit normal
      // also gives the position, scaled by the radius 0.5.
      glm::vec3 n(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
      b.Vertex(n * 0.5f, n, {u, v});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      // Each row holds segs + 1 vertices, so c is the vertex directly above a.
      uint32_t a = uint32_t(r * (segs + 1) + s), c = a + segs + 1;
      // At a pole the whole row falls on one point, so one triangle of each cell there has no area
      // and is left out. With 6 rings and 12 segments that makes 144 - 24 = 120 triangles.
      if (r > 0) b.Triangle(a, a + 1, c + 1);
      if (r < rings - 1) b.Triangle(a, c + 1, c);
    }
  return b.Done("Sphere");
}

std::shared_ptr<Mesh> BuildSphere() {
  // Items are small on screen and drawn by the hundred (twice, with shadows):
  // 120 triangles look round at that size, 48 (an even number of rings keeps
  // the equator) when only a few pixels across.
  auto m = BuildSphere(6, 12);
  m->coarse = BuildSphere(4, 8);
  return m;
}

// A vertical tube of radius 0.5 from y0 to y1 with optional flat caps.
void AddTube(MeshBuilder& b, float y0, float y1, bool caps, int segs = 24) {
  // Indices are counted from here so that a tube can be added to a builder that already holds
  // vertices.
  uint32_t base = uint32_t(b.m->positions.size());
  for (int s = 0; s <= segs; ++s) {
    float u = float(s) / segs, th = u * glm::two_pi<float>();
    glm::vec3 n(std::cos(th), 0, std::sin(th));
    b.Vertex(glm::vec3(n.x * 0.5f, y0, n.z * 0.5f), n, {u, 0});
    b.Vertex(glm::vec3(n.x * 0.5f, y1, n.z * 0.5f), n, {u, 1});
  }
  for (int s = 0; s < segs; ++s) {
    // Vertices come in pairs, bottom then top: a and a + 1 are one edge, a + 2 and a + 3 the next.
    // The order below walks around the face.
    uint32_t a = base + uint32_t(s * 2);
    b.QuadFace(a, a + 2, a + 3, a + 1);
  }
  if (!caps) return;
  for (int side = 0; side < 2; ++side) {
    float y = side ? y1 : y0;
    glm::vec3 n(0, side ? 1 : -1, 0);
    // Caps repeat the rim vertices because their normals point straight up or down, not outwards.
    // Each cap is a fan around its centre.
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t ring = uint32_t(b.m->positions.size());
    for (int s = 0; s <= segs; ++s) {
      float th = float(s) / segs * glm::two_pi<float>();
      glm::vec2 d(std::cos(th), std::sin(th));
      b.Vertex(glm::vec3(d.x * 0.5f, y, d.y * 0.5f), n, d * 0.5f + 0.5f);
    }
    for (int s = 0; s < segs; ++s) b.Triangle(centre, ring + uint32_t(s), ring + uint32_t(s) + 1);
  }
}

std::shared_ptr<Mesh> BuildCylinder(int segs) {
  MeshBuilder b;
  AddTube(b, -1, 1, true, segs);
  return b.Done("Cylinder");
}

std::shared_ptr<Mesh> BuildCylinder() {
  auto m = BuildCylinder(24);
  m->coarse = BuildCylinder(8);
  return m;
}

std::shared_ptr<Mesh> BuildCapsule() {
  MeshBuilder b;
  AddTube(b, -0.5f, 0.5f, false);
  // segs has to equal AddTube's default of 24, or the rims of the half spheres would not meet the
  // tube.
  const int rings = 8, segs = 24;
  for (int half = 0; half < 2; ++half) {
    float sign = half ? 1.0f : -1.0f;
    uint32_t base = uint32_t(b.m->positions.size());
    for (int r = 0; r <= rings; ++r) {
      float phi = float(r) / rings * glm::half_pi<float>();  // 0 at the equator
      for (int s = 0; s <= segs; ++s) {
        float th = float(s) / segs * glm::two_pi<float>();
        glm::vec3 n(std::cos(phi) * std::cos(th), sign * std::sin(phi),
                    std::cos(phi) * std::sin(th));
        // Each half sphere is moved to its end of the tube, giving a total height of 2. v stays at
        // 0 or 1 over the whole cap, matching the tube's edge.
        b.Vertex(n * 0.5f + glm::vec3(0, sign * 0.5f, 0), n, {float(s) / segs, 0.5f + sign * 0.5f});
      }
    }
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segs; ++s) {
        uint32_t a = base + uint32_t(r * (segs + 1) + s), c = a + segs + 1;
        b.Triangle(a, a + 1, c + 1);
        // The last ring shrinks to the pole, where c and c + 1 coincide, so the second triangle
        // would be empty.
        if (r < rings - 1) b.Triangle(a, c + 1, c);
      }
  }
  return b.Done("Capsule");
}

std::shared_ptr<Mesh> BuildQuad() {
  MeshBuilder b;
  glm::vec3 n(0, 0, -1);
  uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
  uint32_t c = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
  uint32_t d = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
  uint32_t e = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
  b.QuadFace(a, c, d, e);
  return b.Done("Quad");
}

std::shared_ptr<Mesh> BuildPlane() {
  MeshBuilder b;
  glm::vec3 n(0, 1, 0);
  const int cells = 10;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Vertex({float(x) - 5.0f, 0, float(z) - 5.0f}, n, {float(x) / cells, float(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Rows hold cells + 1 = 11 vertices, so a + 11 is the neighbour in the next row and a + 12
      // the one diagonally across.
      uint32_t a = uint32_t(z * (cells + 1) + x);
      b.QuadFace(a, a + 1, a + cells + 2, a + cells + 1);
    }
  return b.Done("Plane");
}

struct MeshTable {
  std::mutex lock;
  std::unordered_map<std::string, std::shared_ptr<Mesh>> byName;
};
// A local static is built on first use, so the table is ready even for calls made during static
// initialisation.
MeshTable& Meshes() {
  static MeshTable t;
  return t;
}

std::shared_ptr<Mesh> BuildBuiltin(const std::string& name) {
  if (name == "Cube") return BuildBox(glm::vec3(-0.5f), glm::vec3(0.5f), "Cube");
  if (name == "Sphere") return BuildSphere();
  if (name == "Cylinder") return BuildCylinder();
  if (name == "Capsule") return BuildCapsule();
  if (name == "Quad") return BuildQuad();
  if (name == "Plane") return BuildPlane();
  return nullptr;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Find(const std::string& name) {
  auto& t = Meshes();
  // Held while building too, so two threads cannot build the same mesh twice. The mutex is not
  // recursive: a builder must not call Find or Register.
  std::lock_guard<std::mutex> g(t.lock);
  if (auto it = t.byName.find(name); it != t.byName.end()) return it->second;
  auto m = BuildBuiltin(name);
  // Unknown names are not remembered, so a mesh registered later under that name will be found.
  if (m) t.byName[name] = m;
  return m;
}

void Mesh::Register(const std::string& name, std::shared_ptr<Mesh> mesh) {
  auto& t = Meshes();
  std::lock_guard<std::mutex> g(t.lock);
  if (mesh) {
    if (mesh->name.empty()) mesh->name = name;
    t.byName[name] = std::move(mesh);
  } else {
    // Removing a built-in name only drops the current entry; the next Find builds the standard
    // shape again.
    t.byName.erase(name);
  }
}

std::shared_ptr<Mesh> Mesh::Box(glm::vec3 min, glm::vec3 max) {
  // Sorts the corners per axis, as BuildBox needs, so any two opposite corners will do. The result
  // is not entered in the table.
  return BuildBox(glm::min(min, max), glm::max(min, max), "Box");
}

// ---------------------------------------------------------------- Renderer

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  SetMaterial(std::move(m));
}

std::shared_ptr<Material> Renderer::material() {
  if (sharedMaterials.empty() || !sharedMaterials[0]) return nullptr;
  if (owned_.size() < sharedMaterials.size()) owned_.resize(sharedMaterials.size());
  // owned_ refers weakly to the clone made for this slot. If the slot holds anything else, it is
  // still a shared material and is cloned now, so edits by the caller do not reach other
  // renderers. Later calls return the same clone.
  if (owned_[0].lock() != sharedMaterials[0]) {
    sharedMaterials[0] = sharedMaterials[0]->Clone();
    owned_[0] = sharedMaterials[0];
  }
  return sharedMaterials[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.resize(1);
  sharedMaterials[0] = std::move(m);
  // Forgetting the clone makes the new material count as shared, even if it is the very clone this
  // renderer owned before; the next material() call then copies it.
  if (!owned_.empty()) owned_[0].reset();
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  owned_.resize(sharedMaterials.size());
  for (size_t i = 0; i < sharedMaterials.size(); ++i) {
    // Empty slots stay empty, and slots already owned keep their clone, so repeated calls do not
    // pile up copies.
    if (!sharedMaterials[i] || owned_[i].lock() == sharedMaterials[i]) continue;
    sharedMaterials[i] = sharedMaterials[i]->Clone();
    owned_[i] = sharedMaterials[i];
  }
  return sharedMaterials;
}

void Renderer::OnEnable() {
  render_internal::Register(this);
}
void Renderer::OnDisable() {
  render_internal::Unregister(this);
}

// ---------------------------------------------------------------- MeshRenderer

std::shared_ptr<Mesh> MeshRenderer::meshData() const {
  // Looks up again when the name changed, or when a named mesh was not found last time and may
  // have been registered since. A mesh re-registered under an unchanged name is not noticed once
  // one is cached.
  if (cachedName_ != mesh || (!cached_ && !mesh.empty())) {
    cached_ = Mesh::Find(mesh);
    cachedName_ = mesh;
  }
  return cached_;
}

namespace {
void TransformBox(const glm::mat4& m, glm::vec3 lo, glm::vec3 hi, glm::vec3& outMin,
                  glm::vec3& outMax) {
  glm::vec3 c = glm::vec3(m * glm::vec4((lo + hi) * 0.5f, 1.0f));
  glm::vec3 h = (hi - lo) * 0.5f;
  glm::vec3 e(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * h[j];
  outMin = c - e;
  outMax = c + e;
}
}  // namespace

void MeshRenderer::GetWorldBounds(glm::vec3& min, glm::vec3& max) const {
  auto m = meshData();
  const glm::mat4& w = gameObject().transform().localToWorldMatrix();
  if (!m) {
    // Without a mesh the box shrinks to the object's world position, held in the matrix's fourth
    // column.
    min = max = glm::vec3(w[3]);
    return;
  }
  TransformBox(w, m->boundsMin, m->boundsMax, min, max);
}

// ---------------------------------------------------------------- skinned

glm::mat4 render_internal::PartMatrix(const SkinnedMeshRenderer& r, const BodyPart& p) {
  GameObject* bone = p.bone.get();
  const Transform& t = bone ? bone->transform() : r.gameObject().transform();
  // Applied right to left: scale, then rotation, then position, and finally the bone's world
  // matrix. A part without a bone hangs on the renderer's own transform.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), p.position) *
                    glm::mat4_cast(QuatFromEuler(p.rotation)) *
                    glm::scale(glm::mat4(1.0f), p.scale);
  return t.localToWorldMatrix() * local;
}

void SkinnedMeshRenderer::GetWorldBounds(glm::vec3& min, glm::vec3& max) const {
  bool any = false;
  for (const BodyPart& p : parts) {
    auto m = Mesh::Find(p.mesh);
    if (!m) continue;
    glm::vec3 lo, hi;
    TransformBox(render_internal::PartMatrix(*this, p), m->boundsMin, m->boundsMax, lo, hi);
    // The first part found sets the box outright, because min and max hold the caller's old values
    // until then. Parts whose mesh is unknown are skipped.
    min = any ? glm::min(min, lo) : lo;
    max = any ? glm::max(max, hi) : hi;
    any = true;
  }
  if (!any) min = max = gameObject().transform().position();
}

// Keys that are absent leave the field as it was, and so do a mesh or material of the wrong type.
// A negative material index becomes 0; the upper end is not checked here.
void FieldTraits<BodyPart>::Read(BodyPart& f, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) return;
  if (auto it = j.find("bone"); it != j.end())
    FieldTraits<Handle<GameObject>>::Read(f.bone, *it, ctx);
  if (auto it = j.find("mesh"); it != j.end() && it->is_string()) f.mesh = it->get<std::string>();
  if (auto it = j.find("material"); it != j.end() && it->is_number_integer())
    f.material = std::max(0, it->get<int>());
  if (auto it = j.find("position"); it != j.end()) f.position = JsonVec3(*it, f.position);
  if (auto it = j.find("rotation"); it != j.end()) f.rotation = JsonVec3(*it, f.rotation);
  if (auto it = j.find("scale"); it != j.end()) f.scale = JsonVec3(*it, f.scale);
}

void FieldTraits<BodyPart>::Copy(BodyPart& d, const BodyPart& s, const RemapTable& r) {
  // The plain assignment also copies the bone handle as it stands in the source, so the remapping
  // copy must follow it.
  d = s;
  FieldTraits<Handle<GameObject>>::Copy(d.bone, s.bone, r);
}

QUARRY_COMPONENT(MeshRenderer);
QUARRY_COMPONENT(SkinnedMeshRenderer);

}  // namespace engine
