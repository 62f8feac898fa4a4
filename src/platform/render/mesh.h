// Meshes and the components that draw them. Renderers draw their mesh with
// their materials (material i draws sub-mesh i; extra materials draw the last
// sub-mesh again). Reading `material()` / `materials()` gives this renderer's
// own instances, copied from the shared ones on first access, so changing one
// renderer's colour never changes another's. The shared list stays shared.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace engine {

struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Triangles with normals and texture coordinates. Built-in meshes, centred on
// the origin: "Cube" (1 x 1 x 1), "Sphere" (diameter 1), "Cylinder" (diameter
// 1, height 2), "Capsule" (diameter 1, height 2), "Quad" (1 x 1 in the xy
// plane, facing -z), "Plane" (10 x 10 in the xz plane, facing +y).
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subMeshes;  // empty: one sub-mesh of every index

  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
  void RecalculateBounds();
  // The same shape in fewer triangles, drawn instead where the mesh covers
  // only a few pixels (the built-in sphere and cylinder have one); same
  // bounds and sub-meshes.
  std::shared_ptr<Mesh> coarse;
  // Raise after editing so the backend re-uploads.
  uint32_t version = 1;
  // Backend state.
  uint32_t vao = 0, vbo = 0, ibo = 0, uploadedVersion = 0;
  uint32_t context = 0;  // which GL context the names belong to

  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh subMesh(int i) const;

  // A built-in or registered mesh by name, or nullptr.
  static std::shared_ptr<Mesh> Find(const std::string& name);
  // Makes a mesh known by name to renderers and prefab data.
  static void Register(const std::string& name, std::shared_ptr<Mesh> mesh);
  // An axis-aligned box from `min` to `max` (the blocky characters' parts).
  static std::shared_ptr<Mesh> Box(glm::vec3 min, glm::vec3 max);
};

// The base of everything drawn in the 3D scene.
class Renderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  bool castShadows = true;

  template <class T>
  static void Reflect(TypeBuilder<T>& t) {
    t.Field("sharedMaterials", &Renderer::sharedMaterials)
        .Field("castShadows", &Renderer::castShadows);
  }

  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);  // slot 0
  // This renderer's own instance of material 0 (nullptr when it has none).
  std::shared_ptr<Material> material();
  // Puts `m` itself in slot 0; a later material() copies it once again.
  void SetMaterial(std::shared_ptr<Material> m);
  // Own instances of every slot.
  std::vector<std::shared_ptr<Material>> materials();

  // World-space box around what is drawn.
  virtual void GetWorldBounds(glm::vec3& min, glm::vec3& max) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  // Which slots already hold this renderer's own instance.
  std::vector<std::weak_ptr<Material>> owned_;
  int registryIndex_ = -1;
};

class MeshRenderer : public Renderer {
 public:
  std::string mesh = "Cube";  // a built-in or registered mesh name

  static void Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>();
    t.Field("mesh", &MeshRenderer::mesh);
  }
  // The mesh in use (looked up again when `mesh` changes), or nullptr.
  std::shared_ptr<Mesh> meshData() const;

  void GetWorldBounds(glm::vec3& min, glm::vec3& max) const override;

 private:
  mutable std::shared_ptr<Mesh> cached_;
  mutable std::string cachedName_;
};

// One block of a blocky character: a mesh drawn at a bone of the rig with one
// of the renderer's materials. JSON:
//   {"bone": "Body/Arm_L", "mesh": "Cube", "material": 2,
//    "position": [0, -0.3, 0], "rotation": [0, 0, 0], "scale": [0.2, 0.6, 0.2]}
// An empty bone is the renderer's own object.
struct BodyPart {
  Handle<GameObject> bone;
  std::string mesh = "Cube";
  int material = 0;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // Euler degrees
  glm::vec3 scale{1.0f};
};

template <>
struct FieldTraits<BodyPart> {
  static void Read(BodyPart& f, const Json& j, ReadContext& ctx);
  static void Copy(BodyPart& d, const BodyPart& s, const RemapTable& r);
};

// Draws the body parts of a rig (bones are ordinary scene objects moved by
// the animation controller) with a list of materials; characters use at least
// four (0 skin, 1 face, 2 shirt, 3 trousers, by convention of the templates).
class SkinnedMeshRenderer : public Renderer {
 public:
  std::vector<BodyPart> parts;

  static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<Renderer>();
    t.Field("parts", &SkinnedMeshRenderer::parts);
  }
  void GetWorldBounds(glm::vec3& min, glm::vec3& max) const override;
};

}  // namespace engine
