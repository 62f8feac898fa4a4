/*
 * Keeps the lists of renderers, cameras, lights, texts and effects that a RenderSystem holds, and
 * does the camera and world-text geometry. Cameras, lights, texts and effects enter their list in
 * OnEnable() and leave it in OnDisable(). Screen positions are in pixels with y up from the
 * bottom, and their z is the depth in front of the camera. World texts build on that:
 * PlacedModel() places a text, ScreenScale() finds its enlargement, WorldTextModel() adds the
 * lift, and ScreenBoxThrough() projects the result for KeepTextsApart() and CutOff().
 */
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render_internal.h"
#include "platform/screen/screen.h"

namespace engine {

// ---------------------------------------------------------------- registry

namespace render_internal {

RenderSystem* SystemOf(const Component& c) {
  return &c.gameObject().world().System<RenderSystem>();
}

RenderSystem* CurrentSystem() {
  if (!World::HasCurrent()) return nullptr;
  return World::Current().FindSystem<RenderSystem>();
}

void Register(Renderer* r) {
  SystemOf(*r)->Add(r);
}
void Unregister(Renderer* r) {
  SystemOf(*r)->Remove(r);
}

}  // namespace render_internal

void RenderSystem::Add(Renderer* r) {
  if (r->registryIndex_ >= 0) return;
  r->registryIndex_ = int(renderers.size());
  renderers.push_back(r);
}

// Fills the gap with the last renderer, so removal takes constant time but does not keep the
// list's order. registryIndex_ is the position in the list, or -1 outside it.
void RenderSystem::Remove(Renderer* r) {
  if (r->registryIndex_ < 0) return;
  size_t i = size_t(r->registryIndex_);
  if (i < renderers.size() && renderers[i] == r) {
    renderers[i] = renderers.back();
    renderers[i]->registryIndex_ = int(i);
    renderers.pop_back();
  }
  // Set last: when r is itself the back element, the lines above have just written its index
  // again.
  r->registryIndex_ = -1;
}

// ---------------------------------------------------------------- Camera

using render_internal::AddTo;
using render_internal::RemoveFrom;
using render_internal::SystemOf;

void Camera::OnEnable() {
  AddTo(SystemOf(*this)->cameras, this);
}
void Camera::OnDisable() {
  RemoveFrom(SystemOf(*this)->cameras, this);
}

Camera* Camera::main() {
  RenderSystem* s = render_internal::CurrentSystem();
  if (!s) return nullptr;
  for (Camera* c : s->cameras)
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  RenderSystem* s = render_internal::CurrentSystem();
  if (!s) return {};
  std::vector<Camera*> out = s->cameras;
  std::stable_sort(out.begin(), out.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

float Camera::aspect() const {
  return float(std::max(Screen::width(), 1)) / float(std::max(Screen::height(), 1));
}

// Undoes the camera's position, then its rotation, then mirrors z: a point 5 units ahead of the
// camera ends at z = -5. The transform's scale takes no part.
glm::mat4 Camera::viewMatrix() const {
  const Transform& t = gameObject().transform();
  // Our world is left-handed with +z forward; GL looks down -z.
  glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
  return flip * glm::mat4_cast(glm::inverse(t.rotation())) *
         glm::translate(glm::mat4(1.0f), -t.position());
}

glm::mat4 Camera::projectionMatrix() const {
  // The clamps keep the matrix finite and invertible when a clip distance is zero or the far plane
  // lies before the near one.
  float n = std::max(nearClip, 1e-4f);
  float f = std::max(farClip, n * 1.001f);
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect(), n, f);
}

// Returns x and y as 0..1 across the view and the depth along the camera's forward in z. With a 90
// degree view and aspect 1, a point 1 right and 2 ahead has nx = 1 / 2 and lands at x = 0.75.
// Behind the camera z is negative and x and y come out mirrored, so callers must test z first.
glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
  const Transform& t = gameObject().transform();
  glm::vec3 rel = world - t.position();
  glm::quat inv = glm::inverse(t.rotation());
  glm::vec3 v = inv * rel;  // x right, y up, z forward
  float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
  float z = v.z;
  // A point in the camera's plane has no projection; keep it finite.
  float d = std::abs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
  float nx = v.x / (d * tanHalf * aspect());
  float ny = v.y / (d * tanHalf);
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, z};
}

// Inverse of WorldToViewportPoint(): vp.z is the depth along forward, not the distance along the
// ray, and at depth 0 every point falls on the camera's position.
glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 vp) const {
  const Transform& t = gameObject().transform();
  float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
  float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
  glm::vec3 v(nx * tanHalf * aspect() * vp.z, ny * tanHalf * vp.z, vp.z);
  return t.position() + t.rotation() * v;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  glm::vec3 vp = WorldToViewportPoint(world);
  return {vp.x * float(Screen::width()), vp.y * float(Screen::height()), vp.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
  return ViewportToWorldPoint(
      {s.x / float(std::max(Screen::width(), 1)), s.y / float(std::max(Screen::height(), 1)), s.z});
}

// Ignores s.z: the ray starts on the near plane and points away from the camera's position.
Ray Camera::ScreenPointToRay(glm::vec3 s) const {
  glm::vec3 nearPoint = ScreenToWorldPoint({s.x, s.y, std::max(nearClip, 1e-4f)});
  glm::vec3 pos = gameObject().transform().position();
  glm::vec3 dir = nearPoint - pos;
  float len = glm::length(dir);
  return Ray{nearPoint, len > 0 ? dir / len : gameObject().transform().forward()};
}

// ---------------------------------------------------------------- Light

void Light::OnEnable() {
  AddTo(SystemOf(*this)->lights, this);
}
void Light::OnDisable() {
  RemoveFrom(SystemOf(*this)->lights, this);
}

glm::vec3 Light::direction() const {
  return glm::normalize(gameObject().transform().forward());
}

Light* Light::main() {
  RenderSystem* s = render_internal::CurrentSystem();
  return s && !s->lights.empty() ? s->lights.front() : nullptr;
}

// ---------------------------------------------------------------- texts, effects

void WorldText::OnEnable() {
  AddTo(SystemOf(*this)->texts, this);
}
void WorldText::OnDisable() {
  RemoveFrom(SystemOf(*this)->texts, this);
}

// Width and height in the text's own units, before its transform, enlargement or lift: three lines
// at size 2 are 6 high.
glm::vec2 WorldText::extent() const {
  auto f = font ? font : Font::Default();
  if (!f || size <= 0) return glm::vec2(0.0f);
  // Measure at a 1-unit line height, then scale to `size`.
  return f->Measure(text, 1.0f / f->lineHeight()) * size;
}

namespace {
// The text's matrix as placed, before any enlargement.
glm::mat4 PlacedModel(const WorldText& wt, const Camera& cam) {
  const Transform& t = wt.gameObject().transform();
  if (!wt.faceCamera) return t.localToWorldMatrix();
  return glm::translate(glm::mat4(1.0f), t.position()) *
         glm::mat4_cast(cam.gameObject().transform().rotation()) *
         glm::scale(glm::mat4(1.0f), t.lossyScale());
}
}  // namespace

namespace render_internal {
glm::mat4 WorldTextModel(const WorldText& wt, const Camera& cam) {
  const glm::mat4 m = PlacedModel(wt, cam);
  // ScreenScale() measures through PlacedModel(), not through this function, which would otherwise
  // call itself without end.
  const float k = wt.ScreenScale(cam);
  const glm::mat4 scaled = k > 1.0f ? m * glm::scale(glm::mat4(1.0f), glm::vec3(k)) : m;
  if (wt.lift == 0.0f) return scaled;
  return scaled * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, wt.lift * wt.size, 0.0f));
}

// Lifts texts that overlap on the screen, the lowest staying where it is. Each later text is tried
// against those already settled before it and raised by whole steps until it meets none, or until
// kMostLines steps, where it stays even if it still overlaps.
void KeepTextsApart(const std::vector<WorldText*>& texts, const Camera& cam) {
  struct Placed {
    WorldText* text;
    WorldText::ScreenBox box;
  };
  std::vector<Placed> items;
  for (WorldText* wt : texts) {
    if (!wt->keepApart) continue;
    // Cleared before measuring: ScreenBoxThrough() includes the lift, and the boxes must show each
    // text where it belongs.
    wt->lift = 0.0f;
    if (wt->text.empty() || wt->color.a <= 0.0f) continue;
    const auto box = wt->ScreenBoxThrough(cam);
    if (box.inView && box.lineHeight > 0) items.push_back({wt, box});
  }
  if (items.size() < 2) return;
  std::stable_sort(items.begin(), items.end(),
                   [](const Placed& a, const Placed& b) { return a.box.min.y < b.box.min.y; });
  auto clash = [](const WorldText::ScreenBox& a, const WorldText::ScreenBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  constexpr int kMostLines = 6;  // a crowd higher than this may meet
  for (size_t i = 1; i < items.size(); ++i) {
    Placed& it = items[i];
    // One step is the box's height and a little air, in the text's lines.
    const float step = (it.box.max.y - it.box.min.y) * 1.1f / it.box.lineHeight;
    // A box 100 pixels high with 50-pixel lines gives a step of 2.2 lines; the lift is n steps
    // from the original place, not added to the last try.
    for (int n = 1; n <= kMostLines; ++n) {
      bool meets = false;
      for (size_t j = 0; j < i && !meets; ++j) meets = clash(it.box, items[j].box);
      if (!meets) break;
      it.text->lift = step * float(n);
      it.box = it.text->ScreenBoxThrough(cam);
    }
  }
}
}  // namespace render_internal

namespace {
bool CutOffAlone(const WorldText& wt, const Camera& cam) {
  const WorldText::ScreenBox box = wt.ScreenBoxThrough(cam);
  if (!box.inView) return false;  // the drawing leaves it out anyway
  const float w = float(Screen::width()), h = float(Screen::height());
  // Screen y grows upward, so box.min.y is the text's bottom: clearOfBottom 0.1 on a screen 1920
  // pixels high asks for at least 192 pixels below it.
  return box.min.x < 0.0f || box.max.x > w || box.max.y > h || box.min.y < wt.clearOfBottom * h;
}
}  // namespace

bool WorldText::CutOff(const Camera& cam) const {
  if (clearOfBottom < 0.0f) return false;
  if (CutOffAlone(*this, cam)) return true;
  // The texts of one sign (a number and its caption side by side) go together.
  const Transform* parent = transform().parent();
  if (!parent) return false;
  // Siblings go through CutOffAlone(), not CutOff(), which would come back to this text without
  // end.
  for (const Transform* sibling : parent->children()) {
    if (sibling == &transform()) continue;
    const auto* other = sibling->gameObject().GetComponent<WorldText>();
    if (other && other->clearOfBottom >= 0.0f && other->isActiveAndEnabled() &&
        !other->text.empty() && CutOffAlone(*other, cam))
      return true;
  }
  return false;
}

// Returns the enlargement that brings one line up to minPixelSize, a size given for a screen 1920
// pixels high. With minPixelSize 40 on a 960-pixel screen 20 are wanted, so a line seen 10 pixels
// high gives 2. It never shrinks a text and stops at 8.
float WorldText::ScreenScale(const Camera& cam) const {
  if (!(minPixelSize > 0) || !(size > 0) || Screen::height() <= 0) return 1.0f;
  // One line's height on the screen, along the text's own up (so a text
  // seen aslant counts as short as it looks).
  const glm::mat4 m = PlacedModel(*this, cam);
  const glm::vec3 a = cam.WorldToScreenPoint(glm::vec3(m * glm::vec4(0, 0, 0, 1)));
  const glm::vec3 b = cam.WorldToScreenPoint(glm::vec3(m * glm::vec4(0, size, 0, 1)));
  if (a.z <= 0 || b.z <= 0) return 1.0f;
  const float pixels = glm::length(glm::vec2(b) - glm::vec2(a));
  const float wanted = minPixelSize * float(Screen::height()) / 1920.0f;
  // A text seen edge-on is not blown up without end.
  if (!(pixels > 0) || pixels >= wanted) return 1.0f;
  return std::min(wanted / pixels, 8.0f);
}

// Projects the four corners of the laid-out text and takes their bounds in pixels. inView says
// that the corners are all in front of the camera, not that they are on the screen; with no font,
// no text or a corner behind, the box comes back as default-made.
WorldText::ScreenBox WorldText::ScreenBoxThrough(const Camera& cam) const {
  ScreenBox box;
  auto f = font ? font : Font::Default();
  if (!f || text.empty() || !(size > 0)) return box;
  // Laid out as the drawing lays it out around the origin (a 1-unit font
  // scaled to `size`), then carried through the same matrix.
  const glm::vec2 e = extent();
  const float lineH = size;
  // The text's origin is its middle by default, and alignment moves it to an edge: a left-aligned
  // text 4 wide spans 0 to 4, a centred one -2 to 2.
  float x0 = -e.x * 0.5f;
  if (alignment == TextAlign::Left) x0 = 0;
  if (alignment == TextAlign::Right) x0 = -e.x;
  float top = e.y * 0.5f;
  if (verticalAlignment == TextVerticalAlign::Top) top = 0;
  if (verticalAlignment == TextVerticalAlign::Bottom) top = e.y;
  const glm::mat4 m = render_internal::WorldTextModel(*this, cam);
  const glm::vec2 corners[4] = {{x0, top - e.y}, {x0 + e.x, top - e.y}, {x0 + e.x, top}, {x0, top}};
  box.min = glm::vec2(1e30f);
  box.max = glm::vec2(-1e30f);
  for (const glm::vec2& c : corners) {
    const glm::vec3 p = cam.WorldToScreenPoint(glm::vec3(m * glm::vec4(c, 0, 1)));
    if (p.z <= 0) return ScreenBox{};
    box.min = glm::min(box.min, glm::vec2(p));
    box.max = glm::max(box.max, glm::vec2(p));
  }
  const glm::vec3 a = cam.WorldToScreenPoint(glm::vec3(m * glm::vec4(0, 0, 0, 1)));
  const glm::vec3 b = cam.WorldToScreenPoint(glm::vec3(m * glm::vec4(0, lineH, 0, 1)));
  box.lineHeight = glm::length(glm::vec2(b) - glm::vec2(a));
  box.inView = true;
  return box;
}

void ScreenEffect::OnEnable() {
  AddTo(SystemOf(*this)->effects, this);
}
void ScreenEffect::OnDisable() {
  RemoveFrom(SystemOf(*this)->effects, this);
}

// ---------------------------------------------------------------- the frame

void RenderSystem::OnRender() {
  if (!render_internal::BackendActive()) return;
  render_internal::DrawWorld(*this);
}

namespace Graphics {

namespace {
FrameStats g_stats;
bool g_batching = true;
}  // namespace

bool active() {
  return render_internal::BackendActive();
}

void Blit(const std::shared_ptr<Material>& material) {
  if (!material || !material->shader || !active()) return;
  if (!SupportsShader(material->shader.get())) return;
  render_internal::BlitMaterial(*material);
}

bool SupportsShader(const Shader* shader) {
  return shader && shader->isSupported();
}

const FrameStats& lastFrameStats() {
  return g_stats;
}
FrameStats& MutableStats() {
  return g_stats;
}
void SetBatching(bool on) {
  g_batching = on;
}
bool batching() {
  return g_batching;
}

}  // namespace Graphics

// Text alignments in prefab data.
void FieldTraits<TextAlign>::Read(TextAlign& f, const Json& j, ReadContext&) {
  if (j.is_number_integer()) {
    // Numbers outside 0..2 are pulled to the nearest end, so 7 reads as 2; an unknown word or
    // another JSON type leaves f as it was.
    f = TextAlign(std::clamp(j.get<int>(), 0, 2));
  } else if (j.is_string()) {
    auto s = j.get<std::string>();
    if (s == "Left") f = TextAlign::Left;
    if (s == "Center" || s == "Centre") f = TextAlign::Center;
    if (s == "Right") f = TextAlign::Right;
  }
}

void FieldTraits<TextVerticalAlign>::Read(TextVerticalAlign& f, const Json& j, ReadContext&) {
  if (j.is_number_integer()) {
    f = TextVerticalAlign(std::clamp(j.get<int>(), 0, 2));
  } else if (j.is_string()) {
    auto s = j.get<std::string>();
    if (s == "Top") f = TextVerticalAlign::Top;
    if (s == "Middle") f = TextVerticalAlign::Middle;
    if (s == "Bottom") f = TextVerticalAlign::Bottom;
  }
}

QUARRY_COMPONENT(Camera);
QUARRY_COMPONENT(Light);
QUARRY_COMPONENT(WorldText);
QUARRY_COMPONENT(ScreenEffect);

}  // namespace engine
