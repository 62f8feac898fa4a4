// The OpenGL ES 3 side of the renderer. Only runs while the window has made a
// context current; every entry point is a no-op otherwise.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/profile/profile.h"
#include "platform/render/gl_internal.h"
#include "platform/screen/screen.h"

namespace engine {

// Freed resources hand their GL names back for deletion.
namespace render_internal {
uint32_t CurrentGeneration();
void ForgetShader(const Shader* s);
}  // namespace render_internal
// The program cache is keyed by the shader's address, so its entry has to go before a new shader
// can be given that address and find the old program.
Shader::~Shader() {
  render_internal::ForgetShader(this);
}
Texture::~Texture() {
  // A GL name means nothing outside the context that made it. After a restart the same number may
  // belong to another texture, so a handle from an earlier generation is dropped, not queued.
  if (handle && context == render_internal::CurrentGeneration())
    render_internal::ReleaseGl(render_internal::GlKind::Texture, handle);
}
Mesh::~Mesh() {
  if (context != render_internal::CurrentGeneration()) return;
  if (vao) render_internal::ReleaseGl(render_internal::GlKind::VertexArray, vao);
  if (vbo) render_internal::ReleaseGl(render_internal::GlKind::Buffer, vbo);
  if (ibo) render_internal::ReleaseGl(render_internal::GlKind::Buffer, ibo);
}

namespace render_internal {

using namespace gl;

namespace {

// Draws three vertices with no attribute arrays, so the shader has to place them itself, from
// gl_VertexID. The caller binds the target first; `source` must not be that target's own texture.
void FullScreenPass(const Shader* shader, const Material* material, GLuint source) {
  auto& b = B();
  Program* p = ProgramOf(shader);
  if (!p) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(p->id);
  if (material) ApplyMaterial(*p, *material);
  GLint loc = p->Loc("_MainTex");
  // Material textures count up from unit 0, so the source sits apart on unit 6. This comes after
  // ApplyMaterial, which also sets `_MainTex`: the later value wins, and the pass reads the source
  // image.
  glActiveTexture(GL_TEXTURE0 + 6);
  glBindTexture(GL_TEXTURE_2D, source);
  if (loc >= 0) glUniform1i(loc, 6);
  glUniform2f(p->Loc("uScreen"), float(b.width), float(b.height));
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(b.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Uploads the vertices of the whole frame in one go, then draws each batch as a range of them, in
// list order, so later batches cover earlier ones.
void DrawOverlay() {
  auto& b = B();
  const auto& verts = Overlay::vertices();
  const auto& batches = Overlay::batches();
  if (batches.empty()) return;
  // Images take the plain program; text its distance-field one, whose
  // per-pixel work the images would otherwise pay for too.
  Program* plain = ProgramOf(b.overlay.get());
  Program* text = ProgramOf(Variant(b.overlay.get(), "DISTANCE_FIELD"));
  if (!plain) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(b.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, b.dynVbo);
  size_t bytes = verts.size() * sizeof(Overlay::Vertex);
  if (bytes > b.dynCapacity) {
    // Doubling leaves room to grow: a need of 3000 bytes reserves 6000, and later frames up to
    // that size skip the reallocation. World texts write to the same buffer and share this
    // capacity.
    b.dynCapacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.dynCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
  const GLsizei stride = sizeof(Overlay::Vertex);
  // Eight floats a vertex: position, UV, colour. The pointers are set again on each call because
  // DrawWorldTexts leaves the same VAO describing vertices of nine floats.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(4 * sizeof(float)));
  Program* bound = nullptr;
  // Uniforms stay with their program when another one is bound, so the screen size and texture
  // unit are set once per program, however often the batches switch between the two.
  bool plainReady = false, textReady = false;
  for (const auto& batch : batches) {
    // Without a text program, distance-field batches fall back to the plain one.
    Program* p = batch.distanceField && text ? text : plain;
    if (p != bound) {
      glUseProgram(p->id);
      bound = p;
      bool& ready = p == text ? textReady : plainReady;
      if (!ready) {
        glUniform2f(p->Loc("uScreen"), float(b.width), float(b.height));
        glUniform1i(p->Loc("uTex"), 0);
        ready = true;
      }
    }
    // A clip without both a positive width and a positive height means the batch is not clipped.
    if (batch.clip.z > 0 && batch.clip.w > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(GLint(std::floor(batch.clip.x)), GLint(std::floor(batch.clip.y)),
                GLsizei(std::ceil(batch.clip.z)), GLsizei(std::ceil(batch.clip.w)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    BindTexture(0, batch.texture);
    if (p == text) {
      glUniform4fv(p->Loc("uOutlineColor"), 1, glm::value_ptr(batch.outlineColor));
      glUniform1f(p->Loc("uOutlineWidth"), batch.outlineWidth);
    }
    glDrawArrays(GL_TRIANGLES, GLint(batch.firstVertex), GLsizei(batch.vertexCount));
    ++Graphics::MutableStats().drawCalls;
  }
  // Clears and framebuffer blits obey the scissor test. Left on, the last batch's clip would crop
  // the copy to the window that follows in FinishFrame.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace

bool BackendActive() {
  return B().active;
}
uint32_t CurrentGeneration() {
  return B().generation;
}

// Needs a current context. Calling it again while active changes nothing. On failure `active`
// stays false, which turns the drawing calls below into no-ops.
bool StartBackend() {
  auto& b = B();
  if (b.active) return true;
  b.lit = Shader::Find("Lit");
  b.outline = Shader::Find("Outline");
  b.shadowDepth = Shader::Find("ShadowDepth");
  b.text = Shader::Find("Text");
  b.overlay = Shader::Find("Overlay");
  b.blit = Shader::Find("Blit");
  if (!b.lit || !b.overlay || !b.blit) {
    LogLine("built-in shaders are missing from the assets; nothing is drawn");
    return false;
  }
  b.active = true;
  // Textures and meshes compare their own number with this one when destroyed, to tell whether
  // their GL names belong to the present context.
  ++b.generation;
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &b.white);
  glBindTexture(GL_TEXTURE_2D, b.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenVertexArrays(1, &b.emptyVao);
  glGenBuffers(1, &b.instanceVbo);
  glGenVertexArrays(1, &b.dynVao);
  glGenBuffers(1, &b.dynVbo);
  glBindVertexArray(b.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, b.dynVbo);
  // The enabled flags are kept in the VAO, so once is enough. The pointers are left to the draw
  // code, since the overlay and the world texts lay out their vertices differently.
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  glBindVertexArray(0);

  glGenTextures(1, &b.shadowTex);
  glBindTexture(GL_TEXTURE_2D, b.shadowTex);
  // 16 bits of depth over the light's range resolve far finer steps than the
  // receivers' bias, at half the memory and traffic of 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a shadow sampler returns the outcome of "reference <= stored depth"
  // instead of the depth, and linear filtering blends neighbouring outcomes into a softer edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &b.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, b.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, b.shadowTex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    LogLine("shadow target incomplete; shadows are off");
    glDeleteFramebuffers(1, &b.shadowFbo);
    // Zero is the sign DrawWorld looks for to turn the light's shadows off; the rest of the
    // backend still starts.
    b.shadowFbo = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Overlay::SetActive(true);
  return true;
}

void SetFramesHidden(bool hidden) {
  auto& b = B();
  if (b.hidden == hidden) return;
  b.hidden = hidden;
  // Nothing is queued for a frame that is not drawn.
  Overlay::Clear();
  Overlay::SetActive(b.active && !hidden);
}

bool FramesHidden() {
  return B().hidden;
}

void StopBackend() {
  auto& b = B();
  if (!b.active) return;
  // The context goes away with the window: forget every GL name we handed out.
  DestroyTargets();
  // The count outlives the reset. If it started over, a texture from before the stop could carry
  // the same number as the next context and have its stale handle deleted there.
  uint32_t generation = b.generation;
  b = Backend{};
  b.generation = generation;
  Overlay::SetActive(false);
}

// Only queues the name; ProcessReleases takes the queue up at the start of DrawWorld. With the
// backend stopped the name is dropped, as it went with its context.
void ReleaseGl(GlKind kind, uint32_t id) {
  if (B().active) B().releases.emplace_back(kind, id);
}

void ForgetShader(const Shader* s) {
  auto& b = B();
  auto it = b.programs.find(s);
  if (it == b.programs.end()) return;
  // The program is queued for deletion only if the cached id is still the shader's own, but the
  // cache entry goes either way.
  if (b.active && it->second.id == s->program) b.releases.emplace_back(GlKind::Program, s->program);
  b.programs.erase(it);
}

bool ShaderUsable(const Shader& shader) {
  // With no context there is no program to judge by, so the shader counts as usable.
  if (!B().active) return true;
  return ProgramOf(&shader) != nullptr;
}

void DrawWorld(RenderSystem& sys) {
  auto& b = B();
  if (!b.active || b.hidden) return;
  ProcessReleases();
  auto& stats = Graphics::MutableStats();
  // Counting restarts here, so the overlay's draw calls, made later in FinishFrame, add to the
  // same frame's figures.
  stats = Graphics::FrameStats{};
  EnsureTargets(Screen::width(), Screen::height());
  b.drewWorld = true;
  b.current = 0;
  BindCurrentTarget();
  std::vector<Camera*> cams = sys.cameras;
  // Works on a copy, leaving the system's own list as it was. Cameras of equal depth keep their
  // order: depths 0, 1, 0 for A, B, C draw as A, C, B.
  std::stable_sort(cams.begin(), cams.end(),
                   [](Camera* x, Camera* y) { return x->depth < y->depth; });
  LightSetup light = LightOf(sys);
  if (!b.shadowFbo) light.shadows = false;
  // Clearing is otherwise part of each camera's pass, so without cameras it has to happen here.
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : cams) {
    DrawCamera(sys, *c, light);
    ++stats.cameras;
  }
  QUARRY_PROFILE("frame/render/RenderSystem/effects");
  for (ScreenEffect* e : sys.effects)
    if (e->material) Graphics::Blit(e->material);
}

void BlitMaterial(const Material& material) {
  auto& b = B();
  if (!b.active || b.hidden || !b.targets[0].fbo) return;
  // Takes the source before flipping, because reading a texture while drawing into it is
  // undefined. From target 0 the pass writes target 1, and the next one goes back from 1 to 0.
  GLuint source = b.targets[b.current].color;
  b.current ^= 1;
  BindCurrentTarget();
  FullScreenPass(material.shader.get(), &material, source);
  ++Graphics::MutableStats().blits;
}

void FinishFrame(int drawableWidth, int drawableHeight) {
  auto& b = B();
  if (!b.active || b.hidden) return;
  if (!b.drewWorld) {
    // Nothing drew the scene this frame (a world without cameras or
    // renderers): start from black rather than from last frame's leftovers.
    EnsureTargets(Screen::width(), Screen::height());
    b.current = 0;
    BindCurrentTarget();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  b.drewWorld = false;
  BindCurrentTarget();
  {
    QUARRY_PROFILE("present/overlay");
    DrawOverlay();
  }
  // The batches have been drawn; kept, they would appear again next frame.
  Overlay::Clear();
  QUARRY_PROFILE("present/toWindow");
  // Copies the finished target to the window's framebuffer and stretches it if the sizes differ:
  // 1280x720 into 2560x1440 doubles both sides.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, b.targets[b.current].fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, b.width, b.height, 0, 0, drawableWidth, drawableHeight,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the target drawn last, not the window, so the size is the render size. On false the
// outputs are untouched.
bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
  auto& b = B();
  if (!b.active || !b.targets[0].fbo) return false;
  width = b.width;
  height = b.height;
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, b.targets[b.current].fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rgba.resize(raw.size());
  size_t row = size_t(width) * 4;
  // GL hands rows over from the bottom up and the result starts at the top: with a height of 3,
  // output row 0 comes from raw row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(&raw[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
  // What shaders and blending left in the alpha channel is not part of the picture, so the image
  // is made opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace render_internal
}  // namespace engine
