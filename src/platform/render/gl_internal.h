// What the files of the OpenGL ES 3 backend share: the backend's state, the
// GL resources it keeps for engine objects, and the camera pass's entry.
// Engine-internal: only the render facility's GL files include it.
#pragma once

// The same OpenGL ES 3 calls either way: through libepoxy on the desktop, the
// browser's WebGL 2 on the web.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/render_internal.h"

namespace engine {

namespace Graphics {
FrameStats& MutableStats();
}

namespace render_internal::gl {

// Software GL fills every texel of the shadow pass; 1024 keeps the shadows of
// blocks and characters sharp enough at the pit camera's distance.
constexpr int kShadowSize = 1024;
constexpr GLuint kInstanceLocation = 3;  // model columns 3..6, tint 7

struct Instance {
  glm::mat4 model;
  glm::vec4 tint;
};

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  GLint Loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(id, name.c_str());
    locations.emplace(name, l);
    return l;
  }
};

struct Target {
  GLuint fbo = 0, color = 0;
};

struct DrawItem {
  const Mesh* mesh;
  int subMesh;
  const Material* material;
  const Shader* shader;  // the material's, or the variant of it this item needs
  Instance instance;
  float distance;  // from the camera, for transparent sorting
  bool shadow;
};

// One batch of the sorted items: `count` items from `start`, the nearest
// `nearest` from the camera.
struct Run {
  size_t start, count;
  float nearest;
};

struct Backend {
  bool active = false;
  uint32_t generation = 0;  // rises with every new GL context
  std::unordered_map<const Shader*, Program> programs;
  std::vector<std::pair<GlKind, uint32_t>> releases;

  int width = 0, height = 0;
  Target targets[2];
  int current = 0;
  // Frames drawn since a screen effect last drew into targets[1].
  int framesWithoutEffect = 0;
  bool drewWorld = false;  // since the last finished frame
  bool hidden = false;     // frames are stepped but neither drawn nor shown
  GLuint depth = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint white = 0;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint dynVao = 0, dynVbo = 0;  // texts and overlay
  size_t dynCapacity = 0;

  std::shared_ptr<Shader> lit, outline, shadowDepth, text, overlay, blit;
  // Shaders compiled with #defines that leave out work a draw does not need
  // (a software rasteriser runs both sides of a branch): by base and defines.
  std::unordered_map<std::string, std::shared_ptr<Shader>> variants;
  std::vector<DrawItem> items;
  // Scratch of the batching of lit materials that differ only in colour: each
  // material's stand-in, and the stand-in of each set of other parameters.
  std::unordered_map<const Material*, const Material*> standIn;
  std::unordered_map<std::string, const Material*> standInByKey;
  std::string key;
  std::vector<Run> runs;          // scratch of the opaque ordering
  std::vector<DrawItem> ordered;  // same
  std::vector<Instance> instances;
  std::vector<float> textVerts;
  std::vector<GlyphQuad> glyphs;
  std::vector<uint8_t> frame;  // scratch for screenshots
};

Backend& B();

// GL resources of engine objects, made or refreshed on first use in a context.
Program* ProgramOf(const Shader* shader);
// `base` compiled with `defines` ("A B": each becomes "#define A" after the
// version line); `base` itself when `defines` is empty. Made once a context.
const Shader* Variant(const Shader* base, const std::string& defines);
void UploadTexture(Texture& t);
void BindTexture(int unit, const std::shared_ptr<Texture>& t);
void UploadMesh(Mesh& m);

// Per-instance data: from the instance buffer at `first`, or one constant.
void PointInstances(size_t first);
void SetInstanceConstant(const Instance& in);
void EnsureInstanceCapacity(size_t count);

// The two off-screen colour targets the frame ping-pongs between.
void DestroyTargets();
void EnsureTargets(int w, int h);
void BindCurrentTarget();
// Deletes the GL names that freed objects handed back.
void ProcessReleases();

struct LightSetup {
  glm::vec3 toLight{0.3f, 0.9f, -0.3f};
  glm::vec3 color{1.0f};
  glm::vec3 ambient{0.5f};
  float shadowStrength = 0.4f;
  float shadowDistance = 40.0f;
  bool shadows = true;
  glm::mat4 shadowMatrix{1.0f};  // world -> shadow clip
};

// Binds a material's textures and sets its values on a program in use.
void ApplyMaterial(Program& p, const Material& m);
// The scene's first light (or a default one).
LightSetup LightOf(RenderSystem& sys);
// One camera's view of the world: shadows, opaque items, outlines, world
// texts, then transparent items and particles back to front.
void DrawCamera(RenderSystem& sys, Camera& cam, const LightSetup& baseLight);

}  // namespace render_internal::gl
}  // namespace engine
