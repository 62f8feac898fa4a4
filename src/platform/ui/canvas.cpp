/*
 * Lays out UI rectangles below a canvas and maps screen points into them. Asking for a rectangle
 * climbs the parents through Resolve, places the outermost enabled canvas first and then syncs
 * each rectangle on the way back down. A position can be changed through the anchored position or
 * through the Transform, and the sync tells which one moved by comparing with the values it stored
 * last time. Even const getters can therefore write to the Transform, and setters resolve before
 * they change a position.
 */
#include <algorithm>
#include <cmath>

#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace engine {

namespace {

// The index of a name is cast straight to the enum, so the list must follow the enumerator order:
// "Shrink" becomes 1. An unknown name or an out-of-range number leaves f unchanged.
template <class E>
void ReadEnum(E& f, const Json& j, std::initializer_list<const char*> names) {
  if (j.is_number_integer()) {
    int v = j.get<int>();
    if (v >= 0 && v < int(names.size())) f = E(v);
  } else if (j.is_string()) {
    int i = 0;
    for (const char* n : names) {
      if (j.get<std::string>() == n) f = E(i);
      ++i;
    }
  }
}

bool Finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void FieldTraits<CanvasScaleMode>::Read(CanvasScaleMode& f, const Json& j, ReadContext&) {
  ReadEnum(f, j, {"Expand", "Shrink", "MatchWidthOrHeight"});
}
void FieldTraits<CanvasRenderMode>::Read(CanvasRenderMode& f, const Json& j, ReadContext&) {
  ReadEnum(f, j, {"ScreenSpaceOverlay", "WorldSpace"});
}
void FieldTraits<ImageType>::Read(ImageType& f, const Json& j, ReadContext&) {
  ReadEnum(f, j, {"Simple", "Sliced", "Filled"});
}
void FieldTraits<FillMethod>::Read(FillMethod& f, const Json& j, ReadContext&) {
  ReadEnum(f, j, {"Horizontal", "Vertical"});
}

// ------------------------------------------------------------------ Canvas --

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode, float match) {
  // An empty screen or reference falls back to 1, which keeps the divisions and logarithms below
  // valid.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float sx = screen.x / reference.x, sy = screen.y / reference.y;
  switch (mode) {
    case CanvasScaleMode::Expand:
      // A 1920x1080 screen with an 800x600 reference gives sx 2.4 and sy 1.8. Expand takes 1.8, so
      // the canvas is about 1067x600 units and covers at least the reference; Shrink takes 2.4,
      // for 800x450, and stays within it.
      return std::min(sx, sy);
    case CanvasScaleMode::Shrink:
      return std::max(sx, sy);
    case CanvasScaleMode::MatchWidthOrHeight: {
      float m = std::clamp(match, 0.0f, 1.0f);
      // Blending logarithms makes doubling and halving cancel out: sx 2 and sy 0.5 with m 0.5 give
      // 1, where a plain average would give 1.25.
      return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
    }
  }
  return 1.0f;
}

float Canvas::scaleFactor() const {
  if (!isScreenSpace()) return 1.0f;
  return ScaleFor({float(Screen::width()), float(Screen::height())}, referenceResolution, scaleMode,
                  matchWidthOrHeight);
}

// The size is in canvas units, not pixels, for a screen-space canvas. A world-space canvas uses
// its own sizeDelta, or 100x100 without a RectTransform.
glm::vec2 Canvas::size() const {
  if (isScreenSpace())
    return glm::vec2(float(Screen::width()), float(Screen::height())) / scaleFactor();
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->sizeDelta : glm::vec2(100.0f);
}

// Null for a screen-space canvas tells the screen conversions below that world x and y already are
// screen pixels.
Camera* Canvas::eventCamera() const {
  if (isScreenSpace()) return nullptr;
  if (Camera* c = worldCamera.get()) return c;
  return Camera::main();
}

// Climbs to the top without stopping at a hit, each one replacing the last, so the outermost
// enabled canvas wins. The result is null when there is none.
Canvas* Canvas::RootOf(const GameObject& obj) {
  Canvas* found = nullptr;
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled()) {
        found = cv;
        break;
      }
  return found;
}

void Canvas::OnCreate() {
  RectTransform::Ensure(gameObject());
}

void Canvas::OnEnable() {
  gameObject().world().System<UiSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
  if (auto* s = gameObject().world().FindSystem<UiSystem>()) s->RemoveCanvas(this);
}

// ----------------------------------------------------------- RectTransform --

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  // The position and offsets load into pending values rather than live ones, because applying them
  // needs the parent's rectangle. The first SyncIn consumes them.
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::pendingAnchoredPosition_)
      .Field("offsetMin", &RectTransform::pendingOffsetMin_)
      .Field("offsetMax", &RectTransform::pendingOffsetMax_);
}

RectTransform* RectTransform::Ensure(GameObject& obj) {
  if (auto* rt = obj.GetComponent<RectTransform>()) return rt;
  return obj.AddComponent<RectTransform>();
}

// Data placement is applied at once, so code that moves a fresh clone moves it
// from there. A canvas waits for its first layout: its mode may still change.
void RectTransform::OnCreate() {
  if (!canvasHere()) Resolve();
}

// A canvas nested in another enabled canvas gives null here and is laid out like an ordinary
// rectangle.
Canvas* RectTransform::canvasHere() const {
  Canvas* c = GetComponent<Canvas>();
  return c && c->enabled() && Canvas::RootOf(gameObject()) == c ? c : nullptr;
}

// Only the direct parent counts. If it has no RectTransform, the search does not go further up and
// the rectangle is laid out with no parent size.
RectTransform* RectTransform::parentRect() const {
  const Transform* p = transform().parent();
  if (!p || canvasHere()) return nullptr;  // the outermost canvas measures the screen
  return p->gameObject().GetComponent<RectTransform>();
}

glm::vec2 RectTransform::parentSize() const {
  RectTransform* p = parentRect();
  return p ? p->rect().size() : glm::vec2(0.0f);
}

// The parent is resolved first because the child's anchor point and size are derived from its
// rectangle. Each call therefore walks the whole chain of parent rectangles.
Rect RectTransform::Resolve() const {
  if (Canvas* c = canvasHere()) return PlaceAsCanvas(*c);
  if (RectTransform* p = parentRect()) {
    Rect pr = p->Resolve();
    return SyncIn(&pr);
  }
  return SyncIn(nullptr);
}

Rect RectTransform::PlaceAsCanvas(const Canvas& c) const {
  Transform& tr = transform();
  if (c.isScreenSpace()) {
    float s = c.scaleFactor();
    // The Transform sits at the pivot's pixel, so the rectangle's lower left corner lands on (0,
    // 0). With pivot 0.5 on a 1920x1080 screen that is (960, 540).
    glm::vec3 pos(float(Screen::width()) * pivot.x, float(Screen::height()) * pivot.y, 0.0f);
    if (tr.position() != pos) tr.SetPosition(pos);
    if (tr.rotation() != glm::quat(1, 0, 0, 0)) tr.SetRotation(glm::quat(1, 0, 0, 0));
    glm::vec3 parentScale = tr.parent() ? tr.parent()->lossyScale() : glm::vec3(1.0f);
    // Dividing by the parent's scale leaves a world scale of s whatever the canvas is nested in. A
    // parent with zero x or y scale gives a non-finite result, and the old scale is kept.
    glm::vec3 scale(s / parentScale.x, s / parentScale.y, 1.0f / parentScale.z);
    if (tr.localScale() != scale && Finite(glm::vec2(scale))) tr.SetLocalScale(scale);
  }
  // From here on, pending data is no longer applied, even if this rectangle later goes through
  // SyncIn.
  synced_ = true;
  glm::vec2 size = c.size();
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::SyncIn(const Rect* parent) const {
  auto* self = const_cast<RectTransform*>(this);
  Transform& tr = transform();
  glm::vec2 span = anchorMax - anchorMin;
  // The point that anchoredPosition is measured from, in the parent's local space. For a parent
  // spanning -100 to 100 with both anchors at 1, it is 100, so an anchored position of -10 gives
  // local 90.
  glm::vec2 ref =
      parent ? parent->min() + parent->size() * (anchorMin + span * pivot) : glm::vec2(0.0f);
  glm::vec3 lp = tr.localPosition();
  glm::vec2 local(lp);
  EntityId parentId = tr.parent() ? tr.parent()->gameObject().id() : EntityId{};
  // This case must come before the moved-Transform case, because lastReference_ still belongs to
  // the old parent.
  if (synced_ && parentId != lastParent_) {
    anchoredPosition_ = local - ref;  // re-parented: the Transform says where it is
  } else if (!synced_) {
    anchoredPosition_ = pendingAnchoredPosition_.set ? pendingAnchoredPosition_.value : local - ref;
    synced_ = true;
    // Offsets move the edges, so they need the position first.
    if (pendingOffsetMin_.set) {
      // Moves the lower left edges and keeps the opposite ones. With size 100, pivot 0.5 and
      // position 0 the edges are -50 and 50; an offset of -40 gives delta 10, size 90 and position
      // 5, so the edges become -40 and 50.
      glm::vec2 delta = pendingOffsetMin_.value - (anchoredPosition_ - sizeDelta * pivot);
      self->sizeDelta -= delta;
      anchoredPosition_ += delta * (glm::vec2(1.0f) - pivot);
    }
    if (pendingOffsetMax_.set) {
      glm::vec2 delta =
          pendingOffsetMax_.value - (anchoredPosition_ + sizeDelta * (glm::vec2(1.0f) - pivot));
      self->sizeDelta += delta;
      anchoredPosition_ += delta * pivot;
    }
    self->pendingAnchoredPosition_.set = self->pendingOffsetMin_.set = self->pendingOffsetMax_.set =
        false;
  } else if (local != lastLocal_) {
    // The old reference is used because the move was made against the previous layout. If the
    // parent has changed since, the new reference is added below.
    anchoredPosition_ = local - lastReference_;  // moved through its Transform
  }
  glm::vec2 want = ref + anchoredPosition_;
  if (want != local && Finite(want)) tr.SetLocalPosition({want, lp.z});
  // Read back rather than copied from want, so a skipped write is not taken for an outside move
  // next time.
  lastLocal_ = glm::vec2(tr.localPosition());
  lastReference_ = ref;
  lastParent_ = parentId;
  // sizeDelta is added to the anchored share of the parent: a parent of 200 with anchors 0 to 1
  // and sizeDelta -20 gives 180. The returned rectangle is relative to the pivot.
  glm::vec2 size = (parent ? parent->size() : glm::vec2(0.0f)) * span + sizeDelta;
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::anchoredPosition() const {
  Resolve();
  return anchoredPosition_;
}

// The first Resolve settles pending data, a new parent or a moved Transform, which could otherwise
// overwrite p. The second writes p to the Transform.
void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  Resolve();
  anchoredPosition_ = p;
  lastLocal_ = glm::vec2(transform().localPosition());  // keep the new value over the old
  Resolve();
}

glm::vec2 RectTransform::offsetMin() const {
  return anchoredPosition() - sizeDelta * pivot;
}

glm::vec2 RectTransform::offsetMax() const {
  return anchoredPosition() + sizeDelta * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
  // offsetMin() resolves the layout, so anchoredPosition_ is current when it is read below.
  glm::vec2 delta = v - offsetMin();
  sizeDelta -= delta;
  SetAnchoredPosition(anchoredPosition_ + delta * (glm::vec2(1.0f) - pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
  glm::vec2 delta = v - offsetMax();
  sizeDelta += delta;
  SetAnchoredPosition(anchoredPosition_ + delta * pivot);
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  glm::vec2 ap = anchoredPosition();
  anchorMin = min;
  anchorMax = max;
  SetAnchoredPosition(ap);
}

void RectTransform::SetPivot(glm::vec2 p) {
  // The anchored position is kept, not the place on screen. With point anchors and size 100, going
  // from pivot 0.5 to 0 moves the edges from -50 and 50 to 0 and 100.
  glm::vec2 ap = anchoredPosition();
  pivot = p;
  SetAnchoredPosition(ap);
}

void RectTransform::SetSizeDelta(glm::vec2 s) {
  glm::vec2 ap = anchoredPosition();
  sizeDelta = s;
  SetAnchoredPosition(ap);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis < 0 || axis > 1) return;
  glm::vec2 s = sizeDelta;
  // Solves the size formula of SyncIn for sizeDelta: to get 150 in a parent of 200 with anchors 0
  // to 0.5, it stores 150 - 100 = 50.
  s[axis] = size - parentSize()[axis] * (anchorMax[axis] - anchorMin[axis]);
  SetSizeDelta(s);
}

Rect RectTransform::rect() const {
  return Resolve();
}

// Reads the Transform's matrix, so the layout must be resolved first; worldCorners does that by
// calling rect().
std::array<glm::vec3, 4> RectTransform::CornersOf(const Rect& r) const {
  const glm::mat4& m = transform().localToWorldMatrix();
  auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
  return {at(r.x, r.y), at(r.x + r.width, r.y), at(r.x + r.width, r.y + r.height),
          at(r.x, r.y + r.height)};
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
  return CornersOf(rect());
}

Rect RectTransform::screenRect() const {
  Canvas* c = canvas();
  Camera* cam = c ? c->eventCamera() : nullptr;
  // Starting from infinities lets the first corner set both bounds. For a rotated rectangle the
  // result is the enclosing upright box.
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (const glm::vec3& w : worldCorners()) {
    glm::vec2 p = RectTransformUtility::WorldToScreenPoint(cam, w);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// ----------------------------------------------------- RectTransformUtility --

namespace RectTransformUtility {

// Intersects a ray through the screen point with the rectangle's plane. The point may lie outside
// the rectangle, and localPoint is written only on success.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& localPoint) {
  if (!rect) return false;
  Ray ray;
  if (camera) {
    ray = camera->ScreenPointToRay(screenPoint);
  } else {
    ray.origin = glm::vec3(screenPoint, -1.0f);
    ray.direction = glm::vec3(0, 0, 1);
  }
  const Transform& t = rect->transform();
  glm::vec3 normal = t.rotation() * glm::vec3(0, 0, 1);
  float denom = glm::dot(ray.direction, normal);
  // The ray runs parallel to the plane, so the division below would have no usable result.
  if (std::fabs(denom) < 1e-6f) return false;
  float dist = glm::dot(t.position() - ray.origin, normal) / denom;
  // A hit behind the camera is rejected. Without a camera the ray's starting depth is arbitrary,
  // so a negative distance still counts.
  if (camera && dist < 0) return false;
  glm::vec3 local = t.InverseTransformPoint(ray.GetPoint(dist));
  glm::vec2 p(local);
  if (!Finite(p)) return false;  // a rectangle scaled to nothing
  localPoint = p;
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screenPoint,
                                  const Camera* camera) {
  glm::vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  return rect->rect().Contains(local);
}

glm::vec2 WorldToScreenPoint(const Camera* camera, glm::vec3 world) {
  if (!camera) return glm::vec2(world);
  return glm::vec2(camera->WorldToScreenPoint(world));
}

}  // namespace RectTransformUtility

QUARRY_COMPONENT_NAMED(Canvas, Canvas);
QUARRY_COMPONENT_NAMED(RectTransform, RectTransform);

}  // namespace engine
