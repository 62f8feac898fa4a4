// The OpenGL ES 3 side of the renderer. Only runs while the window has made a
// context current; every entry point is a no-op otherwise.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/particles/particles.h"
#include "platform/render/render_internal.h"
#include "platform/screen/screen.h"

namespace engine {

namespace Graphics {
FrameStats& MutableStats();
}

// Freed resources hand their GL names back for deletion.
namespace render_internal {
uint32_t CurrentGeneration();
void ForgetShader(const Shader* s);
}  // namespace render_internal
Shader::~Shader() {
  render_internal::ForgetShader(this);
}
Texture::~Texture() {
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

namespace {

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
  Instance instance;
  float distance;  // from the camera, for transparent sorting
  bool shadow;
};

struct Backend {
  bool active = false;
  uint32_t generation = 0;  // rises with every new GL context
  std::unordered_map<const Shader*, Program> programs;
  std::vector<std::pair<GlKind, uint32_t>> releases;

  int width = 0, height = 0;
  Target targets[2];
  int current = 0;
  bool drewWorld = false;  // since the last finished frame
  GLuint depth = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint white = 0;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint dynVao = 0, dynVbo = 0;  // texts and overlay
  size_t dynCapacity = 0;

  std::shared_ptr<Shader> lit, outline, shadowDepth, text, overlay, blit;
  std::vector<DrawItem> items;
  std::vector<Instance> instances;
  std::vector<float> textVerts;
  std::vector<GlyphQuad> glyphs;
  std::vector<uint8_t> frame;  // scratch for screenshots
};

Backend& B() {
  static Backend b;
  return b;
}

GLuint Compile(GLenum type, const std::string& src, const std::string& name) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    LogLine("shader " + name + (type == GL_VERTEX_SHADER ? ".vert: " : ".frag: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

Program* ProgramOf(const Shader* shader) {
  if (!shader || shader->buildFailed) return nullptr;
  auto& b = B();
  auto it = b.programs.find(shader);
  if (it != b.programs.end() && it->second.id == shader->program && shader->program)
    return &it->second;
  Shader* s = const_cast<Shader*>(shader);
  GLuint vs = Compile(GL_VERTEX_SHADER, s->vertexSource(), s->name());
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, s->fragmentSource(), s->name()) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    s->buildFailed = true;
    return nullptr;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(prog, sizeof(log), nullptr, log);
    LogLine("shader " + s->name() + ": link: " + log);
    glDeleteProgram(prog);
    s->buildFailed = true;
    return nullptr;
  }
  s->program = prog;
  Program& p = b.programs[shader];
  p = Program{};
  p.id = prog;
  return &p;
}

void UploadTexture(Texture& t) {
  if (t.context != B().generation) {
    t.handle = 0;
    t.context = B().generation;
  }
  if (t.handle && t.uploadedVersion == t.version) return;
  if (!t.handle) glGenTextures(1, &t.handle);
  glBindTexture(GL_TEXTURE_2D, t.handle);
  // Our images keep their top row first; GL's first row is v = 0, which we
  // want at the image's bottom.
  std::vector<uint8_t> flipped(t.pixels().size());
  size_t row = size_t(t.width()) * 4;
  for (int y = 0; y < t.height(); ++y)
    std::copy_n(&t.pixels()[size_t(t.height() - 1 - y) * row], row, &flipped[size_t(y) * row]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  bool linear = t.filter == TextureFilter::Linear;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (linear) glGenerateMipmap(GL_TEXTURE_2D);
  t.uploadedVersion = t.version;
}

void BindTexture(int unit, const std::shared_ptr<Texture>& t) {
  glActiveTexture(GL_TEXTURE0 + GLenum(unit));
  if (t) {
    UploadTexture(*t);
    glBindTexture(GL_TEXTURE_2D, t->handle);
  } else {
    glBindTexture(GL_TEXTURE_2D, B().white);
  }
}

void UploadMesh(Mesh& m) {
  if (m.context != B().generation) {
    m.vao = m.vbo = m.ibo = 0;
    m.context = B().generation;
  }
  if (m.vao && m.uploadedVersion == m.version) return;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
  }
  size_t n = m.positions.size();
  std::vector<float> v;
  v.reserve(n * 8);
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 nr = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
    v.insert(v.end(),
             {m.positions[i].x, m.positions[i].y, m.positions[i].z, nr.x, nr.y, nr.z, uv.x, uv.y});
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(6 * sizeof(float)));
  for (GLuint i = 0; i < 5; ++i) glVertexAttribDivisor(kInstanceLocation + i, 1);
  glBindVertexArray(0);
  m.uploadedVersion = m.version;
}

// Points the instance attributes of the bound VAO at `first` in the instance buffer.
void PointInstances(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, B().instanceVbo);
  const GLsizei stride = sizeof(Instance);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(kInstanceLocation + i);
    glVertexAttribPointer(
        kInstanceLocation + i, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<void*>(first * sizeof(Instance) + i * sizeof(glm::vec4)));
  }
}

// One object at a time: the instance attributes become constants.
void SetInstanceConstant(const Instance& in) {
  for (GLuint i = 0; i < 5; ++i) {
    glDisableVertexAttribArray(kInstanceLocation + i);
    const float* p = i < 4 ? glm::value_ptr(in.model[int(i)]) : glm::value_ptr(in.tint);
    glVertexAttrib4fv(kInstanceLocation + i, p);
  }
}

void EnsureInstanceCapacity(size_t count) {
  auto& b = B();
  if (count <= b.instanceCapacity) return;
  b.instanceCapacity = std::max(count, b.instanceCapacity * 2 + 256);
  glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.instanceCapacity * sizeof(Instance)), nullptr,
               GL_STREAM_DRAW);
}

void DestroyTargets() {
  auto& b = B();
  for (auto& t : b.targets) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    t = Target{};
  }
  if (b.depth) glDeleteRenderbuffers(1, &b.depth);
  b.depth = 0;
  b.width = b.height = 0;
}

void EnsureTargets(int w, int h) {
  auto& b = B();
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (b.width == w && b.height == h && b.targets[0].fbo) return;
  DestroyTargets();
  b.width = w;
  b.height = h;
  glGenRenderbuffers(1, &b.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  for (auto& t : b.targets) {
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      LogLine("render target incomplete");
  }
  b.current = 0;
}

void BindCurrentTarget() {
  auto& b = B();
  glBindFramebuffer(GL_FRAMEBUFFER, b.targets[b.current].fbo);
  glViewport(0, 0, b.width, b.height);
}

void ProcessReleases() {
  auto& b = B();
  for (auto [kind, id] : b.releases) {
    GLuint n = id;
    switch (kind) {
      case GlKind::Texture:
        glDeleteTextures(1, &n);
        break;
      case GlKind::Buffer:
        glDeleteBuffers(1, &n);
        break;
      case GlKind::VertexArray:
        glDeleteVertexArrays(1, &n);
        break;
      case GlKind::Program:
        glDeleteProgram(n);
        break;
    }
  }
  b.releases.clear();
}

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
  bool Sees(glm::vec3 lo, glm::vec3 hi) const {
    for (const auto& p : planes) {
      glm::vec3 n(p);
      glm::vec3 far(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
      if (glm::dot(n, far) + p.w < 0) return false;
    }
    return true;
  }
};

struct LightSetup {
  glm::vec3 toLight{0.3f, 0.9f, -0.3f};
  glm::vec3 color{1.0f};
  glm::vec3 ambient{0.5f};
  float shadowStrength = 0.4f;
  float shadowDistance = 40.0f;
  bool shadows = true;
  glm::mat4 shadowMatrix{1.0f};  // world -> shadow clip
};

LightSetup LightOf(RenderSystem& sys) {
  LightSetup l;
  Light* light = nullptr;
  for (Light* x : sys.lights) {
    light = x;
    break;
  }
  if (light) {
    l.toLight = -light->direction();
    l.color = glm::vec3(light->color) * light->intensity;
    l.ambient = glm::vec3(light->ambientColor) * light->ambientIntensity;
    l.shadows = light->shadows && light->shadowStrength > 0;
    l.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    l.shadowDistance = std::max(light->shadowDistance, 1.0f);
  } else {
    l.toLight = glm::normalize(l.toLight);
  }
  return l;
}

void ApplyMaterial(Program& p, const Material& m) {
  int unit = 0;
  bool mainBound = false;
  for (const auto& [name, tex] : m.textures()) {
    GLint loc = p.Loc(name);
    if (loc < 0) continue;
    BindTexture(unit, tex);
    glUniform1i(loc, unit);
    if (name == "_MainTex") mainBound = true;
    ++unit;
  }
  if (!mainBound) {
    GLint loc = p.Loc("_MainTex");
    if (loc >= 0) {
      BindTexture(unit, nullptr);
      glUniform1i(loc, unit);
      ++unit;
    }
  }
  GLint st = p.Loc("_MainTex_ST");
  if (st >= 0) {
    glm::vec2 s = m.GetTextureScale("_MainTex"), o = m.GetTextureOffset("_MainTex");
    glUniform4f(st, s.x, s.y, o.x, o.y);
  }
  for (const auto& [name, tt] : m.textureTransforms()) {
    if (name == "_MainTex") continue;
    GLint loc = p.Loc(name + "_ST");
    if (loc >= 0) glUniform4f(loc, tt.z, tt.w, tt.x, tt.y);
  }
  for (const auto& [name, v] : m.floats()) {
    GLint loc = p.Loc(name);
    if (loc >= 0) glUniform1f(loc, v);
  }
  for (const auto& [name, c] : m.colors()) {
    GLint loc = p.Loc(name);
    if (loc >= 0) glUniform4fv(loc, 1, glm::value_ptr(c));
  }
  glActiveTexture(GL_TEXTURE0);
}

void ApplyFrameUniforms(Program& p, const glm::mat4& viewProj, const LightSetup& l, bool shadows) {
  glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(p.Loc("uLightDir"), 1, glm::value_ptr(l.toLight));
  glUniform3fv(p.Loc("uLightColor"), 1, glm::value_ptr(l.color));
  glUniform3fv(p.Loc("uAmbient"), 1, glm::value_ptr(l.ambient));
  glUniformMatrix4fv(p.Loc("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(l.shadowMatrix));
  glUniform1f(p.Loc("uShadowStrength"), shadows ? l.shadowStrength : 0.0f);
  glUniform1f(p.Loc("uShadowTexel"), 1.0f / kShadowSize);
  glUniform2f(p.Loc("uScreen"), float(B().width), float(B().height));
  GLint sm = p.Loc("uShadowMap");
  if (sm >= 0) {
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, B().shadowTex);
    glUniform1i(sm, 7);
    glActiveTexture(GL_TEXTURE0);
  }
}

void Collect(RenderSystem& sys, const Frustum& frustum, glm::vec3 eye) {
  auto& b = B();
  auto& stats = Graphics::MutableStats();
  b.items.clear();
  for (Renderer* r : sys.renderers) {
    glm::vec3 lo, hi;
    r->GetWorldBounds(lo, hi);
    if (!frustum.Sees(lo, hi)) {
      ++stats.culled;
      continue;
    }
    float dist = glm::length((lo + hi) * 0.5f - eye);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      auto mesh = mr->meshData();
      if (!mesh || mesh->indices.empty()) continue;
      const glm::mat4& w = mr->gameObject().transform().localToWorldMatrix();
      int subs = mesh->subMeshCount();
      for (size_t i = 0; i < mr->sharedMaterials.size(); ++i) {
        const Material* m = mr->sharedMaterials[i].get();
        if (!m) continue;
        b.items.push_back(DrawItem{mesh.get(),
                                   std::min(int(i), subs - 1),
                                   m,
                                   {w, glm::vec4(1.0f)},
                                   dist,
                                   mr->castShadows});
      }
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      if (sr->sharedMaterials.empty()) continue;
      for (const BodyPart& part : sr->parts) {
        auto mesh = Mesh::Find(part.mesh);
        if (!mesh || mesh->indices.empty()) continue;
        size_t mi = std::min(size_t(part.material), sr->sharedMaterials.size() - 1);
        const Material* m = sr->sharedMaterials[mi].get();
        if (!m) continue;
        b.items.push_back(DrawItem{
            mesh.get(), 0, m, {PartMatrix(*sr, part), glm::vec4(1.0f)}, dist, sr->castShadows});
      }
    }
  }
}

// Particles: tinted cubes or camera-facing quads with one shared material.
void CollectParticles(RenderSystem& sys, const Camera& cam) {
  static std::shared_ptr<Material> mat = [] {
    auto m = std::make_shared<Material>(Shader::Find("Lit"));
    m->transparent = true;
    return m;
  }();
  auto& b = B();
  auto cube = Mesh::Find("Cube");
  auto quad = Mesh::Find("Quad");
  glm::quat facing = cam.gameObject().transform().rotation();
  glm::vec3 eye = cam.gameObject().transform().position();
  ForEachActiveEmitter(sys.world(), [&](const ParticleEmitter& e) {
    const bool isCube = e.shape == ParticleShape::Cube;
    for (const Particle& p : e.particles()) {
      glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) *
                    glm::mat4_cast(isCube ? p.rotation : facing) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(p.size));
      b.items.push_back(DrawItem{isCube ? cube.get() : quad.get(),
                                 0,
                                 mat.get(),
                                 {m, p.color},
                                 glm::length(p.position - eye),
                                 false});
    }
  });
}

bool ItemOrder(const DrawItem& a, const DrawItem& b) {
  bool ta = a.material->transparent, tb = b.material->transparent;
  if (ta != tb) return !ta;
  if (ta) return a.distance > b.distance;  // far to near
  if (a.material->shader.get() != b.material->shader.get())
    return a.material->shader.get() < b.material->shader.get();
  if (a.material != b.material) return a.material < b.material;
  if (a.mesh != b.mesh) return a.mesh < b.mesh;
  return a.subMesh < b.subMesh;
}

bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return a.material == b.material && a.mesh == b.mesh && a.subMesh == b.subMesh;
}

void DrawRange(const DrawItem& first, size_t start, size_t count, bool batched,
               bool counted = true) {
  auto& b = B();
  auto& stats = Graphics::MutableStats();
  SubMesh sm = first.mesh->subMesh(first.subMesh);
  const void* offset = reinterpret_cast<const void*>(size_t(sm.firstIndex) * sizeof(uint32_t));
  glBindVertexArray(first.mesh->vao);
  if (batched) {
    PointInstances(start);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, offset,
                            GLsizei(count));
    ++stats.drawCalls;
  } else {
    for (size_t i = 0; i < count; ++i) {
      SetInstanceConstant(b.instances[start + i]);
      glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, offset);
      ++stats.drawCalls;
    }
  }
  if (counted) stats.instances += int(count);
}

// Walks the sorted items in runs of one batch and calls `draw` per run.
template <class F>
void ForEachRun(size_t begin, size_t end, F&& draw) {
  auto& items = B().items;
  size_t i = begin;
  while (i < end) {
    size_t j = i + 1;
    while (j < end && SameBatch(items[i], items[j])) ++j;
    draw(i, j - i);
    i = j;
  }
}

void DrawShadowPass(const LightSetup& light, size_t opaqueEnd, bool batched) {
  auto& b = B();
  Program* p = ProgramOf(b.shadowDepth.get());
  if (!p) return;
  glBindFramebuffer(GL_FRAMEBUFFER, b.shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  // Depth writes need the depth test on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(p->id);
  // Casters' light-space matrix; the receivers' one adds the 0..1 bias in the shader.
  glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(light.shadowMatrix));
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);
  ForEachRun(0, opaqueEnd, [&](size_t start, size_t count) {
    const DrawItem& it = b.items[start];
    if (!it.shadow) return;
    DrawRange(it, start, count, batched, false);
  });
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  BindCurrentTarget();
}

glm::mat4 ShadowMatrixFor(const Camera& cam, const LightSetup& l) {
  const Transform& t = cam.gameObject().transform();
  // Centre the shadowed square on the ground the camera looks at.
  glm::vec3 f = t.forward();
  float along = l.shadowDistance * 0.45f;
  if (f.y < -0.05f) along = std::min(along, std::abs(t.position().y / f.y) * 1.0f + 2.0f);
  glm::vec3 centre = t.position() + f * std::max(along, 2.0f);
  float half = l.shadowDistance * 0.5f;
  glm::vec3 dir = -glm::normalize(l.toLight);
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(glm::vec3(0.0f), dir, up);
  // Snap the centre to whole shadow texels so edges do not crawl as the camera moves.
  glm::vec3 lc = glm::vec3(view * glm::vec4(centre, 1.0f));
  float texel = 2.0f * half / kShadowSize;
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  glm::mat4 proj = glm::ortho(lc.x - half, lc.x + half, lc.y - half, lc.y + half, -lc.z - 150.0f,
                              -lc.z + 150.0f);
  return proj * view;
}

void DrawWorldTexts(RenderSystem& sys, const Camera& cam, const glm::mat4& viewProj) {
  auto& b = B();
  if (sys.texts.empty()) return;
  Program* p = ProgramOf(b.text.get());
  if (!p) return;
  glm::quat camRot = cam.gameObject().transform().rotation();
  glUseProgram(p->id);
  glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform1i(p->Loc("uAtlas"), 0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(b.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, b.dynVbo);
  for (WorldText* wt : sys.texts) {
    if (wt->text.empty() || wt->size <= 0 || wt->color.a <= 0) continue;
    auto font = wt->font ? wt->font : Font::Default();
    if (!font) continue;
    const Transform& t = wt->gameObject().transform();
    glm::mat4 m;
    if (wt->faceCamera) {
      m = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(camRot) *
          glm::scale(glm::mat4(1.0f), t.lossyScale());
    } else {
      m = t.localToWorldMatrix();
    }
    TextRun run;
    run.text = wt->text;
    run.size = wt->size / font->lineHeight();
    run.align = wt->alignment;
    run.verticalAlign = wt->verticalAlignment;
    run.rect = glm::vec4(0.0f);
    b.glyphs.clear();
    LayoutText(run, *font, b.glyphs);
    if (b.glyphs.empty()) continue;
    glm::vec3 lo(1e30f), hi(-1e30f);
    b.textVerts.clear();
    for (const auto& g : b.glyphs) {
      const glm::vec2 c[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
      const glm::vec2 uv[4] = {
          {g.uv.x, g.uv.y}, {g.uv.z, g.uv.y}, {g.uv.z, g.uv.w}, {g.uv.x, g.uv.w}};
      for (int k : {0, 1, 2, 0, 2, 3}) {
        glm::vec3 w = glm::vec3(m * glm::vec4(c[k], 0.0f, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        b.textVerts.insert(b.textVerts.end(), {w.x, w.y, w.z, uv[k].x, uv[k].y, wt->color.r,
                                               wt->color.g, wt->color.b, wt->color.a});
      }
    }
    if (!Frustum(viewProj).Sees(lo, hi)) continue;
    BindTexture(0, font->atlas());
    glUniform4fv(p->Loc("uOutlineColor"), 1, glm::value_ptr(wt->outlineColor));
    size_t bytes = b.textVerts.size() * sizeof(float);
    if (bytes > b.dynCapacity) {
      b.dynCapacity = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.dynCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), b.textVerts.data());
    const GLsizei stride = 9 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(5 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.textVerts.size() / 9));
    ++Graphics::MutableStats().drawCalls;
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

void DrawCamera(RenderSystem& sys, Camera& cam, const LightSetup& baseLight) {
  auto& b = B();
  bool batched = Graphics::batching();
  glm::mat4 viewProj = cam.viewProjectionMatrix();
  Frustum frustum(viewProj);
  glm::vec3 eye = cam.gameObject().transform().position();

  BindCurrentTarget();
  glDepthMask(GL_TRUE);
  if (cam.clearColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  Collect(sys, frustum, eye);
  CollectParticles(sys, cam);
  std::sort(b.items.begin(), b.items.end(), ItemOrder);
  size_t opaqueEnd = 0;
  while (opaqueEnd < b.items.size() && !b.items[opaqueEnd].material->transparent) ++opaqueEnd;

  b.instances.resize(b.items.size());
  for (size_t i = 0; i < b.items.size(); ++i) {
    b.instances[i] = b.items[i].instance;
    UploadMesh(*const_cast<Mesh*>(b.items[i].mesh));
  }
  if (batched && !b.instances.empty()) {
    EnsureInstanceCapacity(b.instances.size());
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(b.instances.size() * sizeof(Instance)),
                    b.instances.data());
  }

  LightSetup light = baseLight;
  bool shadows = light.shadows && opaqueEnd > 0;
  if (shadows) {
    light.shadowMatrix = ShadowMatrixFor(cam, light);
    DrawShadowPass(light, opaqueEnd, batched);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  const Shader* boundShader = nullptr;
  Program* prog = nullptr;
  const Material* boundMaterial = nullptr;
  auto drawRuns = [&](size_t begin, size_t end) {
    ForEachRun(begin, end, [&](size_t start, size_t count) {
      const DrawItem& it = b.items[start];
      if (it.material->shader.get() != boundShader) {
        boundShader = it.material->shader.get();
        prog = ProgramOf(boundShader);
        boundMaterial = nullptr;
        if (prog) {
          glUseProgram(prog->id);
          ApplyFrameUniforms(*prog, viewProj, light, shadows);
        }
      }
      if (!prog) return;
      if (it.material != boundMaterial) {
        ApplyMaterial(*prog, *it.material);
        boundMaterial = it.material;
      }
      DrawRange(it, start, count, batched);
    });
  };
  drawRuns(0, opaqueEnd);

  // Outlines around opaque materials that ask for one.
  if (Program* op = ProgramOf(b.outline.get())) {
    bool used = false;
    ForEachRun(0, opaqueEnd, [&](size_t start, size_t count) {
      const DrawItem& it = b.items[start];
      float w = it.material->GetFloat("_OutlineWidth");
      glm::vec4 c = it.material->GetColor("_OutlineColor");
      if (w <= 0 || c.a <= 0) return;
      if (!used) {
        glUseProgram(op->id);
        glUniformMatrix4fv(op->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glCullFace(GL_FRONT);
        used = true;
        boundShader = nullptr;
      }
      glm::vec3 centre = (it.mesh->boundsMin + it.mesh->boundsMax) * 0.5f;
      glUniform3fv(op->Loc("uMeshCenter"), 1, glm::value_ptr(centre));
      glUniform1f(op->Loc("_OutlineWidth"), w);
      glUniform4fv(op->Loc("_OutlineColor"), 1, glm::value_ptr(c));
      DrawRange(it, start, count, batched, false);
    });
    if (used) glCullFace(GL_BACK);
  }

  DrawWorldTexts(sys, cam, viewProj);
  boundShader = nullptr;

  if (opaqueEnd < b.items.size()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawRuns(opaqueEnd, b.items.size());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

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
  glActiveTexture(GL_TEXTURE0 + 6);
  glBindTexture(GL_TEXTURE_2D, source);
  if (loc >= 0) glUniform1i(loc, 6);
  glUniform2f(p->Loc("uScreen"), float(b.width), float(b.height));
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(b.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

void DrawOverlay() {
  auto& b = B();
  const auto& verts = Overlay::vertices();
  const auto& batches = Overlay::batches();
  if (batches.empty()) return;
  Program* p = ProgramOf(b.overlay.get());
  if (!p) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(p->id);
  glUniform2f(p->Loc("uScreen"), float(b.width), float(b.height));
  glUniform1i(p->Loc("uTex"), 0);
  glBindVertexArray(b.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, b.dynVbo);
  size_t bytes = verts.size() * sizeof(Overlay::Vertex);
  if (bytes > b.dynCapacity) {
    b.dynCapacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.dynCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
  const GLsizei stride = sizeof(Overlay::Vertex);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(4 * sizeof(float)));
  for (const auto& batch : batches) {
    if (batch.clip.z > 0 && batch.clip.w > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(GLint(std::floor(batch.clip.x)), GLint(std::floor(batch.clip.y)),
                GLsizei(std::ceil(batch.clip.z)), GLsizei(std::ceil(batch.clip.w)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    BindTexture(0, batch.texture);
    glUniform1i(p->Loc("uDistanceField"), batch.distanceField ? 1 : 0);
    glUniform4fv(p->Loc("uOutlineColor"), 1, glm::value_ptr(batch.outlineColor));
    glUniform1f(p->Loc("uOutlineWidth"), batch.outlineWidth);
    glDrawArrays(GL_TRIANGLES, GLint(batch.firstVertex), GLsizei(batch.vertexCount));
    ++Graphics::MutableStats().drawCalls;
  }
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
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  glBindVertexArray(0);

  glGenTextures(1, &b.shadowTex);
  glBindTexture(GL_TEXTURE_2D, b.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
    b.shadowFbo = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Overlay::SetActive(true);
  return true;
}

void StopBackend() {
  auto& b = B();
  if (!b.active) return;
  // The context goes away with the window: forget every GL name we handed out.
  DestroyTargets();
  uint32_t generation = b.generation;
  b = Backend{};
  b.generation = generation;
  Overlay::SetActive(false);
}

void ReleaseGl(GlKind kind, uint32_t id) {
  if (B().active) B().releases.emplace_back(kind, id);
}

void ForgetShader(const Shader* s) {
  auto& b = B();
  auto it = b.programs.find(s);
  if (it == b.programs.end()) return;
  if (b.active && it->second.id == s->program) b.releases.emplace_back(GlKind::Program, s->program);
  b.programs.erase(it);
}

bool ShaderUsable(const Shader& shader) {
  if (!B().active) return true;
  return ProgramOf(&shader) != nullptr;
}

void DrawWorld(RenderSystem& sys) {
  auto& b = B();
  if (!b.active) return;
  ProcessReleases();
  auto& stats = Graphics::MutableStats();
  stats = Graphics::FrameStats{};
  EnsureTargets(Screen::width(), Screen::height());
  b.drewWorld = true;
  b.current = 0;
  BindCurrentTarget();
  std::vector<Camera*> cams = sys.cameras;
  std::stable_sort(cams.begin(), cams.end(),
                   [](Camera* x, Camera* y) { return x->depth < y->depth; });
  LightSetup light = LightOf(sys);
  if (!b.shadowFbo) light.shadows = false;
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : cams) {
    DrawCamera(sys, *c, light);
    ++stats.cameras;
  }
  for (ScreenEffect* e : sys.effects)
    if (e->material) Graphics::Blit(e->material);
}

void BlitMaterial(const Material& material) {
  auto& b = B();
  if (!b.active || !b.targets[0].fbo) return;
  GLuint source = b.targets[b.current].color;
  b.current ^= 1;
  BindCurrentTarget();
  FullScreenPass(material.shader.get(), &material, source);
  ++Graphics::MutableStats().blits;
}

void FinishFrame(int drawableWidth, int drawableHeight) {
  auto& b = B();
  if (!b.active) return;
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
  DrawOverlay();
  Overlay::Clear();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, b.targets[b.current].fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, b.width, b.height, 0, 0, drawableWidth, drawableHeight,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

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
  for (int y = 0; y < height; ++y)
    std::copy_n(&raw[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace render_internal
}  // namespace engine
