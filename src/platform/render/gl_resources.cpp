// GL resources of the backend: shader programs, textures, meshes, the
// instance buffer, off-screen targets and deferred deletion.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/render/gl_internal.h"

namespace engine {
namespace render_internal::gl {

// Makes the backend's GL objects on first use and refreshes them when they go stale. Textures and
// meshes carry the context generation and version they were last uploaded for, and programs are
// matched by GL name, so a repeated call with nothing changed returns early. The caches, scratch
// lists and targets live in one Backend, which is built at the first call of this function.
// EnsureTargets must run before BindCurrentTarget, which makes the second colour target only when
// it becomes current. Names queued in `releases` are deleted together by ProcessReleases.
Backend& B() {
  static Backend b;
  return b;
}

// Returns 0 after logging the driver's message. GL never hands out 0 as a shader name, so
// ProgramOf can test for it.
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
  // The map is keyed by address, so an entry counts only while the shader itself holds the same
  // program name. Otherwise the program is built again below.
  if (it != b.programs.end() && it->second.id == shader->program && shader->program)
    return &it->second;
  Shader* s = const_cast<Shader*>(shader);
  GLuint vs = Compile(GL_VERTEX_SHADER, s->vertexSource(), s->name());
  // A failed vertex shader skips the fragment one, so the failure branch only ever has `vs` left
  // to delete.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, s->fragmentSource(), s->name()) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    // Latches the failure: later calls return null at the top instead of compiling and logging
    // again at each draw.
    s->buildFailed = true;
    return nullptr;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // Attached shaders are only marked for deletion here; GL frees them once the program goes.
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
  // Drops uniform locations cached for an earlier program under this key, as they need not hold
  // for the new one.
  p = Program{};
  p.id = prog;
  return &p;
}

namespace {

// The source with a #define line per word of `defines` after its #version line.
std::string WithDefines(const std::string& source, const std::string& defines) {
  std::string lines;
  size_t i = 0;
  while (i < defines.size()) {
    size_t j = defines.find(' ', i);
    if (j == std::string::npos) j = defines.size();
    // Leading or doubled spaces give j == i and add no line. For "A B", i goes 0, 2, 4 and yields
    // "#define A" and "#define B".
    if (j > i) lines += "#define " + defines.substr(i, j - i) + "\n";
    i = j + 1;
  }
  size_t at = 0;
  // GLSL wants #version ahead of everything but comments and blanks, so the defines go in right
  // behind it. Without that line at the very start, `at` stays 0 and they lead the source.
  if (source.rfind("#version", 0) == 0) {
    at = source.find('\n');
    at = at == std::string::npos ? source.size() : at + 1;
  }
  std::string out = source.substr(0, at);
  // Matters when the #version line is the whole source and lacks a newline: the first #define
  // would otherwise join it.
  if (at > 0 && out.back() != '\n') out += '\n';
  return out + lines + source.substr(at);
}

}  // namespace

const Shader* Variant(const Shader* base, const std::string& defines) {
  if (!base || defines.empty()) return base;
  auto& b = B();
  // The key uses the name, not the address, so two shaders of one name share the variant made
  // first. The order of the defines counts too: "A B" and "B A" are separate entries.
  std::string key = base->name() + "|" + defines;
  auto it = b.variants.find(key);
  if (it != b.variants.end()) return it->second.get();
  auto made = std::make_shared<Shader>(base->name() + " [" + defines + "]",
                                       WithDefines(base->vertexSource(), defines),
                                       WithDefines(base->fragmentSource(), defines));
  // Nothing is compiled yet; ProgramOf does that when the variant is first used. The map owns the
  // shader, and callers get a plain pointer.
  return b.variants.emplace(std::move(key), std::move(made)).first->second.get();
}

namespace {

// Uploads levels 1 and up of a bound texture of `n` bytes a texel (RGBA8 or
// R8) whose level 0 is `pixels`: each level the mean of 2 x 2 texels of the
// one above.
void UploadSmallerLevels(int w, int h, std::vector<uint8_t> pixels, size_t n) {
  std::vector<uint8_t> next;
  // Runs down to 1 x 1, because a mipmapped filter needs the full chain for the texture to be
  // complete. A 5 x 2 image gives 2 x 1, then 1 x 1.
  for (GLint level = 1; w > 1 || h > 1; ++level) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    next.resize(size_t(nw) * size_t(nh) * n);
    for (int y = 0; y < nh; ++y) {
      // The clamps matter once a side has shrunk to 1: with h = 1 both rows are row 0, which is
      // averaged with itself. With an odd size above 1, the last row or column is not sampled.
      const size_t r0 = size_t(std::min(2 * y, h - 1)) * size_t(w);
      const size_t r1 = size_t(std::min(2 * y + 1, h - 1)) * size_t(w);
      for (int x = 0; x < nw; ++x) {
        const size_t c0 = size_t(std::min(2 * x, w - 1)), c1 = size_t(std::min(2 * x + 1, w - 1));
        uint8_t* out = &next[(size_t(y) * size_t(nw) + size_t(x)) * n];
        // The sum is done in int, so it cannot overflow a byte, and the + 2 rounds to nearest: 0,
        // 0, 0, 255 gives 257 / 4 = 64 rather than 63.
        for (size_t k = 0; k < n; ++k)
          out[k] = uint8_t((pixels[(r0 + c0) * n + k] + pixels[(r0 + c1) * n + k] +
                            pixels[(r1 + c0) * n + k] + pixels[(r1 + c1) * n + k] + 2) /
                           4);
      }
    }
    if (n == 1)
      glTexImage2D(GL_TEXTURE_2D, level, GL_R8, nw, nh, 0, GL_RED, GL_UNSIGNED_BYTE, next.data());
    else
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   next.data());
    pixels.swap(next);
    w = nw;
    h = nh;
  }
}

}  // namespace

void UploadTexture(Texture& t) {
  // A handle from an earlier context means nothing in this one, so it is forgotten, not deleted:
  // the same number may now name another object.
  if (t.context != B().generation) {
    t.handle = 0;
    t.context = B().generation;
  }
  // This return leaves the texture unbound, which is why BindTexture binds it again afterwards.
  if (t.handle && t.uploadedVersion == t.version) return;
  if (!t.handle) glGenTextures(1, &t.handle);
  glBindTexture(GL_TEXTURE_2D, t.handle);
  // Our images keep their top row first; GL's first row is v = 0, which we
  // want at the image's bottom.
  const size_t w = size_t(t.width()), h = size_t(t.height());
  // Alpha-only images (font atlases) are one byte a texel that reads as white
  // with that alpha, a quarter of the memory of RGBA. WebGL has no swizzle:
  // there they go up as white RGBA.
#ifdef __EMSCRIPTEN__
  const bool oneByte = false;
#else
  const bool oneByte = t.channels() == 1;
#endif
  const size_t n = oneByte ? 1 : 4;
  std::vector<uint8_t> flipped(w * h * n);
  if (oneByte) {
    for (size_t y = 0; y < h; ++y) std::copy_n(&t.pixels()[(h - 1 - y) * w], w, &flipped[y * w]);
  } else if (t.channels() == 1) {
    for (size_t y = 0; y < h; ++y) {
      const uint8_t* from = &t.pixels()[(h - 1 - y) * w];
      uint8_t* to = &flipped[y * w * 4];
      for (size_t x = 0; x < w; ++x, to += 4) {
        to[0] = to[1] = to[2] = 255;
        to[3] = from[x];
      }
    }
  } else {
    for (size_t y = 0; y < h; ++y)
      std::copy_n(&t.pixels()[(h - 1 - y) * w * 4], w * 4, &flipped[y * w * 4]);
  }
  // The default alignment of 4 would expect padded rows: a one-byte image 5 texels wide would be
  // read in steps of 8. The smaller levels rely on this setting too.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (oneByte) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width(), t.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
  }
  bool linear = t.filter == TextureFilter::Linear;
  // The smaller levels are made here rather than by glGenerateMipmap, which a
  // software rasteriser runs as draws through shaders of its own that it
  // must first compile: tens of milliseconds and megabytes at the first
  // texture of a run.
  if (linear) UploadSmallerLevels(t.width(), t.height(), std::move(flipped), n);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.uploadedVersion = t.version;
}

void BindTexture(int unit, const std::shared_ptr<Texture>& t) {
  // The unit is chosen first because UploadTexture binds to whichever unit is active, and would
  // otherwise replace another unit's texture.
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
    // Missing normals point up and missing uvs are zero, so shorter arrays are never read past
    // their end.
    glm::vec3 nr = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
    v.insert(v.end(),
             {m.positions[i].x, m.positions[i].y, m.positions[i].z, nr.x, nr.y, nr.z, uv.x, uv.y});
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  // The index buffer binding is recorded in the bound vertex array, so the array must be bound
  // before this.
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
  // Attributes 3 to 7 step once per instance. Their pointers are left to PointInstances, or their
  // constants to SetInstanceConstant.
  for (GLuint i = 0; i < 5; ++i) glVertexAttribDivisor(kInstanceLocation + i, 1);
  // Unbinding keeps a later index buffer binding from changing this mesh's.
  glBindVertexArray(0);
  m.uploadedVersion = m.version;
}

// Points the instance attributes of the bound VAO at `first` in the instance buffer.
void PointInstances(size_t first) {
  // glVertexAttribPointer captures the buffer bound at that moment, so this must precede the loop.
  // An Instance is 80 bytes: for first = 2 the tint (i = 4) starts at 160 + 64 = 224.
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
    // An enabled array would override the constant. The switch belongs to the bound vertex array,
    // so the mesh's must be bound; PointInstances turns it on again.
    glDisableVertexAttribArray(kInstanceLocation + i);
    const float* p = i < 4 ? glm::value_ptr(in.model[int(i)]) : glm::value_ptr(in.tint);
    glVertexAttrib4fv(kInstanceLocation + i, p);
  }
}

void EnsureInstanceCapacity(size_t count) {
  auto& b = B();
  if (count <= b.instanceCapacity) return;
  // Grows past doubling to keep reallocations rare: from 0 a count of 10 gives 256, and then 257
  // gives 768.
  b.instanceCapacity = std::max(count, b.instanceCapacity * 2 + 256);
  glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
  // Allocates fresh storage and drops the old contents, so the capacity must be ensured before
  // instances are written.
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
  // Zero sizes never match a request, which EnsureTargets raises to at least 1, so its next call
  // rebuilds everything.
  b.width = b.height = 0;
}

namespace {

void MakeTarget(Target& t, int w, int h) {
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, which this texture lacks; it would be incomplete
  // when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  // Both targets share one depth buffer, so it must already exist at the same size, and depth
  // carries over when the frame switches targets.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, B().depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    LogLine("render target incomplete");
}

}  // namespace

// The second target is made when a screen effect first needs it and let go
// once none has for a while (the transition at a scene's start is the usual
// one): most frames never need it, and it is a screen's worth of memory.
constexpr int kEffectIdleFrames = 300;

void EnsureTargets(int w, int h) {
  auto& b = B();
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (b.width == w && b.height == h && b.targets[0].fbo) {
    Target& spare = b.targets[1];
    // The count advances only while the second target exists and is not current; BindCurrentTarget
    // resets it. The 301st such call in a row frees the target.
    if (spare.fbo && b.current == 0 && ++b.framesWithoutEffect > kEffectIdleFrames) {
      glDeleteFramebuffers(1, &spare.fbo);
      glDeleteTextures(1, &spare.color);
      spare = Target{};
    }
    return;
  }
  DestroyTargets();
  b.width = w;
  b.height = h;
  glGenRenderbuffers(1, &b.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  MakeTarget(b.targets[0], w, h);
  // Only the first target exists after a rebuild.
  b.current = 0;
}

void BindCurrentTarget() {
  auto& b = B();
  Target& t = b.targets[b.current];
  if (b.current == 1) b.framesWithoutEffect = 0;
  // The first target's presence shows that EnsureTargets has set the size and depth buffer this
  // needs. Without it, fbo 0, the default framebuffer, is bound.
  if (!t.fbo && b.targets[0].fbo) MakeTarget(t, b.width, b.height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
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
  // A name left in the list would be deleted again next time, when GL may have given it to a new
  // object.
  b.releases.clear();
}

}  // namespace render_internal::gl
}  // namespace engine
