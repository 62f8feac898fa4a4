// The camera pass: collect what a camera sees, sort it into batches, draw the
// shadow map, the opaque items, outlines, world texts and transparent items.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/particles/particles.h"
#include "platform/profile/profile.h"
#include "platform/render/gl_internal.h"

namespace engine {
namespace render_internal::gl {

// Uses the first light in the list and ignores the rest. With none, the defaults of LightSetup
// stand, with their direction brought to unit length.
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
    // A strength of zero would darken nothing, so it switches the shadow pass off altogether.
    l.shadows = light->shadows && light->shadowStrength > 0;
    l.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    // At least 1, because ShadowMatrixFor derives the width of the shadowed square from it and
    // divides by the texel size that follows.
    l.shadowDistance = std::max(light->shadowDistance, 1.0f);
  } else {
    l.toLight = glm::normalize(l.toLight);
  }
  return l;
}

// The program must already be in use, since glUniform calls write to the current one. Properties
// the program has no uniform for are skipped.
void ApplyMaterial(Program& p, const Material& m) {
  int unit = 0;
  bool mainBound = false;
  for (const auto& [name, tex] : m.textures()) {
    GLint loc = p.Loc(name);
    // Skipped textures use up no unit: if the program samples only the second of two textures,
    // that one gets unit 0.
    if (loc < 0) continue;
    BindTexture(unit, tex);
    glUniform1i(loc, unit);
    if (name == "_MainTex") mainBound = true;
    ++unit;
  }
  // A sampler left alone would read whatever an earlier material had bound to its unit, so a
  // missing main texture is bound as null explicitly.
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
    // The stored transform has the offset first and the scale second, while the uniform wants
    // scale in xy and offset in zw, hence the swapped halves.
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

namespace {

void ApplyFrameUniforms(Program& p, const glm::mat4& viewProj, const LightSetup& l, bool shadows) {
  glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(p.Loc("uLightDir"), 1, glm::value_ptr(l.toLight));
  glUniform3fv(p.Loc("uLightColor"), 1, glm::value_ptr(l.color));
  glUniform3fv(p.Loc("uAmbient"), 1, glm::value_ptr(l.ambient));
  glUniformMatrix4fv(p.Loc("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(l.shadowMatrix));
  // Strength 0 tells the shader to ignore the map, which may still hold another camera's shadows.
  glUniform1f(p.Loc("uShadowStrength"), shadows ? l.shadowStrength : 0.0f);
  glUniform1f(p.Loc("uShadowTexel"), 1.0f / kShadowSize);
  glUniform2f(p.Loc("uScreen"), float(B().width), float(B().height));
  GLint sm = p.Loc("uShadowMap");
  if (sm >= 0) {
    // Unit 7 keeps the map clear of material textures, which count up from 0. It is set even with
    // shadows off: GL rejects a draw in which a shadow sampler and a plain one share a unit.
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, B().shadowTex);
    glUniform1i(sm, 7);
    glActiveTexture(GL_TEXTURE0);
  }
}

// The lit shader without its texture lookup for materials that have no
// image: most blocks, characters and particles.
const Shader* ShaderFor(const Material& m) {
  const Shader* s = m.shader.get();
  if (s != B().lit.get()) return s;
  auto it = m.textures().find("_MainTex");
  // An entry whose texture is null counts as having no image.
  if (it != m.textures().end() && it->second) return s;
  return Variant(s, "NO_TEXTURE");
}

// Opaque lit materials that differ only in their colour draw as one batch:
// the colour goes into each instance's tint (the lit shader multiplies the
// two) and the batch takes one of them, its stand-in, with a white colour.
// Characters' parts, each renderer with its own copy of a material, were a
// draw call apiece.
bool ColourInTint(const Material& m) {
  return !m.transparent && m.shader.get() == B().lit.get() && m.HasProperty("_Color");
}

// Finds the first material seen this pass that equals `m` in all but `_Color`. If A is red and B
// is blue but otherwise the same, A stands in for itself and then for B, so their items can merge.
// `standIn` remembers the answer per material.
const Material* StandIn(const Material* m) {
  auto& b = B();
  auto [it, fresh] = b.standIn.try_emplace(m, m);
  if (!fresh) return it->second;
  // The key strings together names and raw value bytes, with textures compared by address. Shader
  // and transparency are left out because ColourInTint has already made them equal. The string is
  // a shared buffer, reused to spare allocations.
  std::string& k = b.key;
  k.clear();
  auto add = [&k](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
  for (const auto& [name, tex] : m->textures()) {
    k += name;
    const Texture* t = tex.get();
    add(&t, sizeof t);
  }
  k += '|';
  for (const auto& [name, tt] : m->textureTransforms()) k += name, add(&tt, sizeof tt);
  k += '|';
  for (const auto& [name, v] : m->floats()) k += name, add(&v, sizeof v);
  k += '|';
  for (const auto& [name, c] : m->colors())
    if (name != "_Color") k += name, add(&c, sizeof c);
  // The first material with this key stays in the map; later ones with the same key get it back.
  it->second = b.standInByKey.try_emplace(k, m).first->second;
  return it->second;
}

// A mesh at least this many pixels across is drawn in full detail.
constexpr float kCoarseBelowPixels = 20.0f;

// `pixelsPerUnit`: the size on screen of one unit seen one unit away.
void Collect(RenderSystem& sys, const Frustum& frustum, glm::vec3 eye, float pixelsPerUnit,
             Bounds& drawn) {
  auto& b = B();
  auto& stats = Graphics::MutableStats();
  b.items.clear();
  b.standIn.clear();
  b.standInByKey.clear();
  // An item of material `m`, its colour moved into the tint where its batch
  // may be shared.
  auto push = [&b](const Mesh* mesh, int sub, const Material* m, const glm::mat4& model, float dist,
                   bool shadow) {
    glm::vec4 tint(1.0f);
    const Material* drawn = m;
    if (ColourInTint(*m)) {
      tint = m->color();
      drawn = StandIn(m);
    }
    b.items.push_back(DrawItem{mesh, sub, drawn, ShaderFor(*drawn), {model, tint}, dist, shadow});
  };
  for (Renderer* r : sys.renderers) {
    glm::vec3 lo, hi;
    r->GetWorldBounds(lo, hi);
    if (!frustum.Sees(lo, hi)) {
      ++stats.culled;
      continue;
    }
    // Grows by what passed the frustum test; DrawCamera uses these bounds to narrow the part of
    // the shadow map it draws.
    drawn.Add(lo, hi);
    // Measured to the middle of the box, not its nearest point. The sorting and the choice of
    // detail both rest on it.
    float dist = glm::length((lo + hi) * 0.5f - eye);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      auto mesh = mr->meshData();
      if (!mesh || mesh->indices.empty()) continue;
      const glm::mat4& w = mr->gameObject().transform().localToWorldMatrix();
      int subs = mesh->subMeshCount();
      const Mesh* shape = mesh.get();
      // Material slots pick submeshes by index, so the coarse mesh can step in only if it has the
      // same number of them.
      if (const Mesh* c = mesh->coarse.get();
          c && c->subMeshCount() == subs && !c->indices.empty()) {
        glm::vec3 size = hi - lo;
        // At 623.5 pixels per unit, a mesh 1 unit across covers 15.6 pixels from 40 units away and
        // turns coarse; from 30 units it covers 20.8 and stays detailed. The lower bound on `dist`
        // avoids dividing by zero with the eye at the centre.
        float across = std::max({size.x, size.y, size.z}) * pixelsPerUnit / std::max(dist, 1e-3f);
        if (across < kCoarseBelowPixels) shape = c;
      }
      for (size_t i = 0; i < mr->sharedMaterials.size(); ++i) {
        const Material* m = mr->sharedMaterials[i].get();
        if (!m) continue;
        // Materials beyond the last submesh draw that submesh again: three materials on two
        // submeshes use 0, 1 and 1.
        push(shape, std::min(int(i), subs - 1), m, w, dist, mr->castShadows);
      }
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      // The index clamp below subtracts 1 from the size, which would wrap around to a huge number
      // for an empty list.
      if (sr->sharedMaterials.empty()) continue;
      for (const BodyPart& part : sr->parts) {
        auto mesh = Mesh::Find(part.mesh);
        if (!mesh || mesh->indices.empty()) continue;
        size_t mi = std::min(size_t(part.material), sr->sharedMaterials.size() - 1);
        const Material* m = sr->sharedMaterials[mi].get();
        if (!m) continue;
        push(mesh.get(), 0, m, PartMatrix(*sr, part), dist, sr->castShadows);
      }
    }
  }
}

// Particles: tinted cubes or camera-facing quads with one shared material.
void CollectParticles(RenderSystem& sys, const Camera& cam, Bounds& drawn) {
  // Made on the first call and kept for later ones. Being transparent, it puts the particles among
  // the blended items, sorted far to near, and each particle's colour travels in its instance
  // tint.
  static std::shared_ptr<Material> mat = [] {
    auto m = std::make_shared<Material>(Shader::Find("Lit"));
    m->transparent = true;
    return m;
  }();
  auto& b = B();
  const Shader* shader = ShaderFor(*mat);
  auto cube = Mesh::Find("Cube");
  auto quad = Mesh::Find("Quad");
  // Quads take the camera's own rotation and so lie parallel to the screen; cubes keep the
  // particle's.
  glm::quat facing = cam.gameObject().transform().rotation();
  glm::vec3 eye = cam.gameObject().transform().position();
  ForEachActiveEmitter(sys.world(), [&](const ParticleEmitter& e) {
    const bool isCube = e.shape == ParticleShape::Cube;
    for (const Particle& p : e.particles()) {
      // Particles are not tested against the frustum, so this adds the ones out of view as well.
      drawn.Add(p.position - glm::vec3(p.size), p.position + glm::vec3(p.size));
      glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position) *
                    glm::mat4_cast(isCube ? p.rotation : facing) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(p.size));
      b.items.push_back(DrawItem{isCube ? cube.get() : quad.get(),
                                 0,
                                 mat.get(),
                                 shader,
                                 {m, p.color},
                                 glm::length(p.position - eye),
                                 false});
    }
  });
}

// Opaque items come first, so they form a prefix that one index can mark. They are grouped by
// comparing addresses, which puts equal ones side by side in no meaningful order. Transparent ones
// give up grouping, because blending needs the far ones drawn first.
bool ItemOrder(const DrawItem& a, const DrawItem& b) {
  bool ta = a.material->transparent, tb = b.material->transparent;
  if (ta != tb) return !ta;
  if (ta) return a.distance > b.distance;  // far to near
  if (a.shader != b.shader) return a.shader < b.shader;
  if (a.material != b.material) return a.material < b.material;
  if (a.mesh != b.mesh) return a.mesh < b.mesh;
  return a.subMesh < b.subMesh;
}

bool SameBatch(const DrawItem& a, const DrawItem& b) {
  // The shader needs no test of its own, because ShaderFor derives it from the material.
  return a.material == b.material && a.mesh == b.mesh && a.subMesh == b.subMesh;
}

// `start` indexes both the items and `b.instances`, which GatherItems keeps in step. Passes that
// draw an item a second time give `counted` as false, so instances and triangles count once while
// draw calls still add up.
void DrawRange(const DrawItem& first, size_t start, size_t count, bool batched,
               bool counted = true) {
  auto& b = B();
  auto& stats = Graphics::MutableStats();
  SubMesh sm = first.mesh->subMesh(first.subMesh);
  // GL takes the start as a byte offset into the bound index buffer: index 36 becomes byte 144.
  const void* offset = reinterpret_cast<const void*>(size_t(sm.firstIndex) * sizeof(uint32_t));
  glBindVertexArray(first.mesh->vao);
  if (batched) {
    // OpenGL ES 3.0 has no base instance for draws, so the instance attributes are pointed at the
    // run's first entry instead. Attribute pointers belong to the bound VAO, so the mesh's must be
    // bound by now.
    PointInstances(start);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, offset,
                            GLsizei(count));
    ++stats.drawCalls;
  } else {
    for (size_t i = 0; i < count; ++i) {
      // Unbatched, the instance buffer has not been filled; the matrix and tint are set separately
      // before each draw.
      SetInstanceConstant(b.instances[start + i]);
      glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, offset);
      ++stats.drawCalls;
    }
  }
  if (counted) {
    stats.instances += int(count);
    stats.triangles += int(sm.indexCount / 3 * count);
  }
}

// Walks the sorted items in runs of one batch and calls `draw` per run.
template <class F>
void ForEachRun(size_t begin, size_t end, F&& draw) {
  // Only neighbours merge: A A B B B gives (0, 2) and (2, 3), and an empty range gives no call.
  // The end of a run is found before `draw` runs, so `draw` may reorder items inside it, as
  // OrderNearToFar does.
  auto& items = B().items;
  size_t i = begin;
  while (i < end) {
    size_t j = i + 1;
    while (j < end && SameBatch(items[i], items[j])) ++j;
    draw(i, j - i);
    i = j;
  }
}

// Needs the meshes and instance data that GatherItems uploaded. `texels` limits the work to a
// rectangle of the map; the rest keeps old depths.
void DrawShadowPass(const LightSetup& light, size_t opaqueEnd, bool batched, glm::ivec4 texels) {
  auto& b = B();
  Program* p = ProgramOf(b.shadowDepth.get());
  if (!p) return;
  glBindFramebuffer(GL_FRAMEBUFFER, b.shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glEnable(GL_SCISSOR_TEST);
  glScissor(texels.x, texels.y, texels.z, texels.w);
  // Depth writes need the depth test on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Clearing depth obeys both the write mask and the scissor: with writes off the clear below
  // would do nothing, and with the scissor on it touches just the rectangle.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(p->id);
  // Casters' light-space matrix; the receivers' one adds the 0..1 bias in the shader.
  glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(light.shadowMatrix));
  // Pushes the stored depths slightly away from the light, so that lit surfaces do not shadow
  // themselves in speckles.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  // Both sides of a surface cast, so open shapes such as a quad throw a shadow whichever way they
  // face.
  glDisable(GL_CULL_FACE);
  ForEachRun(0, opaqueEnd, [&](size_t start, size_t count) {
    const DrawItem& it = b.items[start];
    if (!it.shadow) return;
    DrawRange(it, start, count, batched, false);
  });
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_CULL_FACE);
  BindCurrentTarget();
}

glm::mat4 ShadowMatrixFor(const Camera& cam, const LightSetup& l) {
  const Transform& t = cam.gameObject().transform();
  // Centre the shadowed square on the ground the camera looks at.
  glm::vec3 f = t.forward();
  float along = l.shadowDistance * 0.45f;
  // Takes y = 0 as the ground. With a shadow distance of 40, `along` starts at 18; a camera at
  // height 5 with f.y = -0.5 meets the ground after 10, so 12 is used. A level or rising view
  // skips this, which also avoids dividing by almost zero.
  if (f.y < -0.05f) along = std::min(along, std::abs(t.position().y / f.y) * 1.0f + 2.0f);
  glm::vec3 centre = t.position() + f * std::max(along, 2.0f);
  float half = l.shadowDistance * 0.5f;
  glm::vec3 dir = -glm::normalize(l.toLight);
  // lookAt breaks down when the view direction is parallel to `up`, so a light from nearly
  // straight overhead uses the z axis.
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The eye stays at the origin, so this is a pure rotation that does not depend on the camera.
  // The texel grid used below therefore stands still while the camera moves.
  glm::mat4 view = glm::lookAt(glm::vec3(0.0f), dir, up);
  // Snap the centre to whole shadow texels so edges do not crawl as the camera moves.
  glm::vec3 lc = glm::vec3(view * glm::vec4(centre, 1.0f));
  float texel = 2.0f * half / kShadowSize;
  // With a texel of 0.02, an x of 1.013 becomes 50 whole texels, or 1.0. The projection moves only
  // when the centre crosses into the next texel.
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  // Near and far are distances along -z, so the range reaches 150 units to either side of the
  // centre: for lc.z = -30 it runs from -120 to 180. A negative near is valid in an orthographic
  // projection.
  glm::mat4 proj = glm::ortho(lc.x - half, lc.x + half, lc.y - half, lc.y + half, -lc.z - 150.0f,
                              -lc.z + 150.0f);
  return proj * view;
}

// Runs after the opaque items with the depth test on and depth writes off, so they can hide a text
// but it hides nothing drawn later. Both early returns come before any state is changed.
void DrawWorldTexts(RenderSystem& sys, const Camera& cam, const glm::mat4& viewProj) {
  auto& b = B();
  if (sys.texts.empty()) return;
  Program* p = ProgramOf(b.text.get());
  if (!p) return;
  glUseProgram(p->id);
  glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform1i(p->Loc("uAtlas"), 0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(b.dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, b.dynVbo);
  render_internal::KeepTextsApart(sys.texts, cam);
  for (WorldText* wt : sys.texts) {
    if (wt->text.empty() || wt->size <= 0 || wt->color.a <= 0) continue;
    if (wt->CutOff(cam)) continue;
    auto font = wt->font ? wt->font : Font::Default();
    if (!font) continue;
    const glm::mat4 m = render_internal::WorldTextModel(*wt, cam);
    TextRun run;
    run.text = wt->text;
    // Dividing by the font's line height makes `wt->size` the height of one line in the text's own
    // space: 0.5 with a line height of 40 gives a scale of 0.0125.
    run.size = wt->size / font->lineHeight();
    run.align = wt->alignment;
    run.verticalAlign = wt->verticalAlignment;
    run.rect = glm::vec4(0.0f);
    b.glyphs.clear();
    LayoutText(run, *font, b.glyphs);
    if (b.glyphs.empty()) continue;
    // Starts inside out, so the first corner sets both ends.
    glm::vec3 lo(1e30f), hi(-1e30f);
    b.textVerts.clear();
    if (wt->plateColor.a > 0) {
      // Drawn first, under the glyphs; a UV below zero tells the shader.
      glm::vec2 g0(1e30f), g1(-1e30f);
      for (const auto& g : b.glyphs) g0 = glm::min(g0, g.min), g1 = glm::max(g1, g.max);
      // Over the whole line too, as far as the text's box on the screen goes.
      g0.y = std::min(g0.y, g1.y - wt->size), g1.y = std::max(g1.y, g0.y + wt->size);
      // The margin grows with the text: a size of 0.5 adds 0.09 on each side.
      const float pad = 0.18f * wt->size;
      g0 -= pad, g1 += pad;
      const glm::vec2 c[4] = {g0, {g1.x, g0.y}, g1, {g0.x, g1.y}};
      const glm::vec4& pc = wt->plateColor;
      // Two triangles, 0-1-2 and 0-2-3, make the rectangle from its four corners in ring order.
      for (int k : {0, 1, 2, 0, 2, 3}) {
        glm::vec3 w = glm::vec3(m * glm::vec4(c[k], 0.0f, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        b.textVerts.insert(b.textVerts.end(),
                           {w.x, w.y, w.z, -1.0f, -1.0f, pc.r, pc.g, pc.b, pc.a});
      }
    }
    for (const auto& g : b.glyphs) {
      const glm::vec2 c[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
      const glm::vec2 uv[4] = {
          {g.uv.x, g.uv.y}, {g.uv.z, g.uv.y}, {g.uv.z, g.uv.w}, {g.uv.x, g.uv.w}};
      for (int k : {0, 1, 2, 0, 2, 3}) {
        // Corners are moved to world space here, so the shader needs just the view-projection, and
        // the same points give the bounds for the frustum test.
        glm::vec3 w = glm::vec3(m * glm::vec4(c[k], 0.0f, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        b.textVerts.insert(b.textVerts.end(), {w.x, w.y, w.z, uv[k].x, uv[k].y, wt->color.r,
                                               wt->color.g, wt->color.b, wt->color.a});
      }
    }
    // The bounds are known only once the vertices are built, so the test stands here, where it
    // still saves the upload and the draw.
    if (!Frustum(viewProj).Sees(lo, hi)) continue;
    BindTexture(0, font->atlas());
    glUniform4fv(p->Loc("uOutlineColor"), 1, glm::value_ptr(wt->outlineColor));
    size_t bytes = b.textVerts.size() * sizeof(float);
    if (bytes > b.dynCapacity) {
      b.dynCapacity = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.dynCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), b.textVerts.data());
    // Nine floats a vertex: position, UV, colour. The vertex count passed to glDrawArrays divides
    // by the same nine.
    const GLsizei stride = 9 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(5 * sizeof(float)));
    // A text on top ignores depth and shows through whatever stands before it. The test goes back
    // on at once for the next text.
    if (wt->onTop) glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.textVerts.size() / 9));
    if (wt->onTop) glEnable(GL_DEPTH_TEST);
    ++Graphics::MutableStats().drawCalls;
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// --- The steps of one camera's pass ---

void ClearTarget(const Camera& cam) {
  BindCurrentTarget();
  // The depth clear does nothing while depth writes are off.
  glDepthMask(GL_TRUE);
  if (cam.clearColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Keeps the picture of earlier cameras but drops their depth, so this camera's items draw over
    // it however far away they are.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
}

// Opaque batches nearest first, and near to far inside each batch: the depth
// test then rejects hidden fragments before they are shaded, which a software
// rasteriser would otherwise shade in full. Batches of one shader stay together.
void OrderNearToFar(size_t opaqueEnd) {
  auto& b = B();
  auto& runs = b.runs;
  runs.clear();
  ForEachRun(0, opaqueEnd, [&](size_t start, size_t count) {
    auto first = b.items.begin() + std::ptrdiff_t(start);
    std::sort(first, first + std::ptrdiff_t(count),
              [](const DrawItem& x, const DrawItem& y) { return x.distance < y.distance; });
    // After the sort the first item is the nearest, so its distance stands for the run.
    runs.push_back(Run{start, count, b.items[start].distance});
  });
  // The comparison looks up shaders through `b.items`, so the items must stay in place until the
  // runs are sorted.
  std::stable_sort(runs.begin(), runs.end(), [&](const Run& x, const Run& y) {
    const Shader* sx = b.items[x.start].shader;
    const Shader* sy = b.items[y.start].shader;
    if (sx != sy) return sx < sy;
    return x.nearest < y.nearest;
  });
  // Built in a second buffer because the runs change places and would overwrite one another. Each
  // run stays in one piece, so ForEachRun finds the same batches again; the starts stored in
  // `runs` no longer apply afterwards.
  b.ordered.clear();
  for (const Run& r : runs)
    b.ordered.insert(b.ordered.end(), b.items.begin() + std::ptrdiff_t(r.start),
                     b.items.begin() + std::ptrdiff_t(r.start + r.count));
  std::copy(b.ordered.begin(), b.ordered.end(), b.items.begin());
}

// Collects what the camera sees, sorts it into batches (opaque first) and
// uploads the meshes and the instance data; returns where the opaque items end.
size_t GatherItems(RenderSystem& sys, const Camera& cam, const Frustum& frustum, glm::vec3 eye,
                   bool batched, Bounds& drawn) {
  auto& b = B();
  // Near 0 degrees the tangent below would divide by zero, and towards 180 it grows without bound.
  // A height of 720 at 60 degrees gives 720 / (2 * 0.577), about 623.5 pixels per unit.
  const float fov = glm::radians(std::clamp(cam.fieldOfView, 0.01f, 179.0f));
  Collect(sys, frustum, eye, float(b.height) / (2.0f * std::tan(fov * 0.5f)), drawn);
  CollectParticles(sys, cam, drawn);
  std::sort(b.items.begin(), b.items.end(), ItemOrder);
  size_t opaqueEnd = 0;
  while (opaqueEnd < b.items.size() && !b.items[opaqueEnd].material->transparent) ++opaqueEnd;
  OrderNearToFar(opaqueEnd);

  // Has to follow the last reordering: instance i belongs to item i, and the draws find it by that
  // index.
  b.instances.resize(b.items.size());
  for (size_t i = 0; i < b.items.size(); ++i) {
    b.instances[i] = b.items[i].instance;
    // Items hold const meshes, but uploading records GL names in them. It must be done before
    // DrawRange binds the mesh's VAO.
    UploadMesh(*const_cast<Mesh*>(b.items[i].mesh));
  }
  if (batched && !b.instances.empty()) {
    EnsureInstanceCapacity(b.instances.size());
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(b.instances.size() * sizeof(Instance)),
                    b.instances.data());
  }
  return opaqueEnd;
}

// What the item passes have bound, so runs of one shader or material skip
// rebinding it.
struct PassState {
  glm::mat4 viewProj{1.0f};
  LightSetup light;
  bool shadows = false;
  bool batched = false;
  // Null means that nothing is known to be bound. Code that switches programs behind this state
  // has to reset it, or the next run would draw with the wrong one.
  const Shader* boundShader = nullptr;
  Program* prog = nullptr;
  const Material* boundMaterial = nullptr;
};

// A software GL rasterises draws only once they are flushed: handing them
// over every few batches lets its threads shade while this one sets up the
// rest, instead of all of it waiting for the end of the frame.
constexpr int kBatchesPerFlush = 8;

void DrawItemRuns(PassState& st, size_t begin, size_t end) {
  auto& b = B();
  int batches = 0;
  ForEachRun(begin, end, [&](size_t start, size_t count) {
    // Counts runs, not instances: 20 runs flush twice, before the 8th and before the 16th are
    // drawn.
    if (++batches % kBatchesPerFlush == 0) glFlush();
    const DrawItem& it = b.items[start];
    if (it.shader != st.boundShader) {
      st.boundShader = it.shader;
      st.prog = ProgramOf(st.boundShader);
      // Material values live in the program's uniforms, so after a switch the same material has to
      // be applied again.
      st.boundMaterial = nullptr;
      if (st.prog) {
        glUseProgram(st.prog->id);
        ApplyFrameUniforms(*st.prog, st.viewProj, st.light, st.shadows);
      }
    }
    // A shader without a program skips its runs, and it is not looked up again until another
    // shader has been bound.
    if (!st.prog) return;
    if (it.material != st.boundMaterial) {
      ApplyMaterial(*st.prog, *it.material);
      // The stand-in of a shared batch: each instance's tint has its colour.
      if (ColourInTint(*it.material)) glUniform4f(st.prog->Loc("_Color"), 1, 1, 1, 1);
      st.boundMaterial = it.material;
    }
    DrawRange(it, start, count, st.batched);
  });
}

// Outlines around opaque materials that ask for one.
void DrawOutlines(PassState& st, size_t opaqueEnd) {
  auto& b = B();
  Program* op = ProgramOf(b.outline.get());
  if (!op) return;
  bool used = false;
  ForEachRun(0, opaqueEnd, [&](size_t start, size_t count) {
    const DrawItem& it = b.items[start];
    float w = it.material->GetFloat("_OutlineWidth");
    glm::vec4 c = it.material->GetColor("_OutlineColor");
    if (w <= 0 || c.a <= 0) return;
    // The program and culling are switched at the first run that wants an outline, so a view
    // without any pays for neither.
    if (!used) {
      glUseProgram(op->id);
      glUniformMatrix4fv(op->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(st.viewProj));
      glCullFace(GL_FRONT);
      used = true;
      // The item program is no longer bound, so the next item pass must bind its own again.
      st.boundShader = nullptr;
    }
    glm::vec3 centre = (it.mesh->boundsMin + it.mesh->boundsMax) * 0.5f;
    glUniform3fv(op->Loc("uMeshCenter"), 1, glm::value_ptr(centre));
    glUniform1f(op->Loc("_OutlineWidth"), w);
    glUniform4fv(op->Loc("_OutlineColor"), 1, glm::value_ptr(c));
    DrawRange(it, start, count, st.batched, false);
  });
  if (used) glCullFace(GL_BACK);
}

void DrawTransparent(PassState& st, size_t opaqueEnd) {
  auto& b = B();
  if (opaqueEnd >= b.items.size()) return;
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Items behind opaque ones are still rejected, but transparent ones do not block each other;
  // their far-to-near order does the layering.
  glDepthMask(GL_FALSE);
  DrawItemRuns(st, opaqueEnd, b.items.size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace

// The order matters: gathering fills the items and instances the later steps read, the shadow map
// must exist before lit items sample it, and blended items come last, over the finished opaque
// picture.
void DrawCamera(RenderSystem& sys, Camera& cam, const LightSetup& baseLight) {
  PassState st;
  st.batched = Graphics::batching();
  st.viewProj = cam.viewProjectionMatrix();
  const Frustum frustum(st.viewProj);
  const glm::vec3 eye = cam.gameObject().transform().position();

  ClearTarget(cam);
  size_t opaqueEnd = 0;
  Bounds drawn;
  {
    QUARRY_PROFILE("frame/render/RenderSystem/gather");
    opaqueEnd = GatherItems(sys, cam, frustum, eye, st.batched, drawn);
  }

  // A copy for this camera, because the shadow matrix depends on where it looks.
  st.light = baseLight;
  // Transparent items are not drawn into the map, so without opaque ones there is nothing to cast.
  st.shadows = st.light.shadows && opaqueEnd > 0;
  if (st.shadows) {
    QUARRY_PROFILE("frame/render/RenderSystem/shadowPass");
    st.light.shadowMatrix = ShadowMatrixFor(cam, st.light);
    const glm::ivec4 texels =
        ShadowTexelsInView(frustum, st.viewProj, st.light.shadowMatrix, drawn, kShadowSize);
    // An empty rectangle means the view covers no part of the map. Turning shadows off then sends
    // strength 0, and the undrawn map is not used.
    if (texels.z > 0 && texels.w > 0)
      DrawShadowPass(st.light, opaqueEnd, st.batched, texels);
    else
      st.shadows = false;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  {
    QUARRY_PROFILE("frame/render/RenderSystem/opaque");
    DrawItemRuns(st, 0, opaqueEnd);
  }
  {
    QUARRY_PROFILE("frame/render/RenderSystem/outlines");
    DrawOutlines(st, opaqueEnd);
  }
  {
    QUARRY_PROFILE("frame/render/RenderSystem/worldTexts");
    DrawWorldTexts(sys, cam, st.viewProj);
  }
  // The world texts may have bound their own program without touching this state.
  st.boundShader = nullptr;
  {
    QUARRY_PROFILE("frame/render/RenderSystem/transparent");
    DrawTransparent(st, opaqueEnd);
  }
  // Index buffer bindings are stored in the bound VAO, so leaving a mesh's bound would let a later
  // buffer upload change it.
  glBindVertexArray(0);
}

}  // namespace render_internal::gl
}  // namespace engine
