// Inside the renderer: the per-world registry of what is drawn, and the GL
// backend that the window switches on. Not for game code.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/render/render.h"

namespace engine {

// Per world: every enabled camera, light, renderer, world text and screen
// effect, kept by their enable and disable hooks so a frame never searches
// the scene tree.
class RenderSystem : public FrameSystem {
 public:
  explicit RenderSystem(World& world) : world_(world) {}
  int order() const override { return 1000; }
  void OnRender() override;

  World& world() const { return world_; }
  void Add(Renderer* r);
  void Remove(Renderer* r);
  std::vector<Renderer*> renderers;
  std::vector<Camera*> cameras;  // in enable order
  std::vector<Light*> lights;
  std::vector<WorldText*> texts;
  std::vector<ScreenEffect*> effects;

 private:
  World& world_;
};

namespace render_internal {

void Register(Renderer* r);
void Unregister(Renderer* r);
RenderSystem* SystemOf(const Component& c);  // created on first use
RenderSystem* CurrentSystem();               // of the current world, nullptr if none

template <class T>
void AddTo(std::vector<T*>& list, T* item) {
  for (T* x : list)
    if (x == item) return;
  list.push_back(item);
}
template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) {
      list.erase(list.begin() + long(i));
      return;
    }
}

glm::mat4 PartMatrix(const SkinnedMeshRenderer& r, const BodyPart& p);

// Frustum planes (normals inward) from a view-projection matrix.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  // Whether a point is inside, give or take `slack` world units.
  bool Contains(glm::vec3 q, float slack) const;
  // Whether any of the box may be inside.
  bool Sees(glm::vec3 lo, glm::vec3 hi) const;
};

// A box that grows to hold what is added.
struct Bounds {
  glm::vec3 lo{1e30f}, hi{-1e30f};
  void Add(glm::vec3 l, glm::vec3 h) {
    lo = glm::min(lo, l);
    hi = glm::max(hi, h);
  }
  bool empty() const { return lo.x > hi.x; }
};

// The texels of a square shadow map of `mapSize` that lit fragments in view
// can read, as x, y, width, height: the light-space extent of the part of the
// view frustum inside `drawn` (the bounds of everything drawn), widened by the
// shadow filter's reach. Width 0 when nothing drawn is in view.
glm::ivec4 ShadowTexelsInView(const Frustum& frustum, const glm::mat4& viewProj,
                              const glm::mat4& shadowMatrix, const Bounds& drawn, int mapSize);

// --- GL backend (gl_backend.cpp); every call is a no-op while inactive ---
bool BackendActive();
// The window made a GL context current: build shared GL state.
bool StartBackend();
void StopBackend();
// While hidden, frames are stepped without drawing anything: what the scene
// does is the same, only the picture is left out.
void SetFramesHidden(bool hidden);
bool FramesHidden();
// Draws one world's frame into the offscreen target (OnRender).
void DrawWorld(RenderSystem& system);
void BlitMaterial(const Material& material);
// Draws the overlay and shows the offscreen target on the window's surface.
void FinishFrame(int drawableWidth, int drawableHeight);
// The last finished frame, RGBA rows top first.
bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba);
bool ShaderUsable(const Shader& shader);
// GL objects of freed resources, deleted on the next frame while a context lives.
enum class GlKind { Texture, Buffer, VertexArray, Program };
void ReleaseGl(GlKind kind, uint32_t id);

// Text layout shared by world texts and the overlay: glyph quads in pixel
// units of a 1 px font, laid out inside `run.rect` scaled by run.size.
struct GlyphQuad {
  glm::vec2 min, max;  // position
  glm::vec4 uv;
};
void LayoutText(const TextRun& run, const Font& font, std::vector<GlyphQuad>& out);
// A world text's model matrix through `cam`: facing it when asked, and
// enlarged to its minimum pixel size.
glm::mat4 WorldTextModel(const WorldText& wt, const Camera& cam);
// Lifts the texts that keep apart so that none lies across another through
// `cam`: the lowest on the screen stays, each next goes above what it meets.
void KeepTextsApart(const std::vector<WorldText*>& texts, const Camera& cam);

}  // namespace render_internal
}  // namespace engine
