/*
 * Lays out the UI canvases, draws their graphics and turns pointer and key input into handler
 * calls on scene objects. Pointer input, focus moves, raycasts and rendering each start with
 * Layout, which walks the sorted canvases through Collect and fills items_ in draw order. Drawing
 * reads that list forwards, hit testing backwards, and it is emptied when the operation ends
 * because it holds raw pointers. A press outlives the frame in press_, passing through BeginPress,
 * MovePress and EndPress, and names its objects by handle since they may go away in between. The
 * EventSystem functions at the end forward to the current world's UiSystem.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace engine {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  glm::vec2 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
  return Rect{lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
}

// The nearest object, from `from` up through its ancestors, with an active and
// enabled component implementing H.
template <class H>
GameObject* FindHandler(GameObject* from) {
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return &t->gameObject();
  return nullptr;
}

// Calls `fn` on every active and enabled H of `obj`.
template <class H>
void Send(GameObject* obj, void (H::*fn)(PointerEventData&), PointerEventData& e) {
  if (!obj || !obj->activeInHierarchy()) return;
  // Targets are gathered as handles before any call, since a handler may destroy or disable
  // components of this object. Each one is checked again just before its turn.
  std::vector<Handle<Component>> targets;
  for (auto& c : obj->components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& h : targets)
    if (Component* c = h.get(); c && c->isActiveAndEnabled()) (dynamic_cast<H*>(c)->*fn)(e);
}

// The object's path from the root as sibling indices, so that comparing two keys gives hierarchy
// order. The first child of the third root has {2, 0}, which sorts after its parent {2} and before
// its sibling {2, 1}.
std::vector<int> TreeKey(const World& world, const GameObject& obj) {
  std::vector<int> key;
  const Transform* t = &obj.transform();
  for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
  const auto& roots = world.roots();
  // A root takes its position in the world's root list. One that is not listed gets the list's
  // size and so sorts after the listed ones.
  key.push_back(int(std::find(roots.begin(), roots.end(), &t->gameObject()) - roots.begin()));
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

// One graphic as placed by the current layout pass. Its position in items_ is its depth: later
// items are drawn over earlier ones.
struct UiSystem::Item {
  Graphic* graphic;
  Camera* camera;                    // world-space canvases
  std::array<glm::vec2, 4> corners;  // on the screen
  Rect rect;                         // the graphic's own rectangle, local units
  Rect clip;
  bool clipped;
};

namespace {

// What the layout needs to know of a component type, found once per type.
enum Role : uint8_t {
  kRect = 1,
  kGraphic = 2,
  kButton = 4,
  kGroup = 8,
  kMask = 16,
  // Set on each type already examined, so that a type with no role is still nonzero in the cache
  // and is not examined again.
  kKnown = 128,
};
// The casts run once per type; later calls are a map lookup by the address of the type's TypeInfo.
// Collect relies on these bits for its static_casts.
uint8_t RoleOf(Component* c) {
  static std::unordered_map<const TypeInfo*, uint8_t> roles;
  uint8_t& r = roles[&c->type()];
  if (!r) {
    r = kKnown;
    if (dynamic_cast<RectTransform*>(c)) r |= kRect;
    if (dynamic_cast<Graphic*>(c)) r |= kGraphic;
    if (dynamic_cast<Button*>(c)) r |= kButton;
    if (dynamic_cast<LayoutGroup*>(c)) r |= kGroup;
    if (dynamic_cast<RectMask*>(c)) r |= kMask;
  }
  return r;
}

float Cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Inside the parallelogram of corners (bottom left, bottom right, _, top left), edges included.
bool InQuad(const std::array<glm::vec2, 4>& c, glm::vec2 p) {
  // Solves d = u*e1 + v*e2; the point is inside when u and v are both within 0..1. With e1 = (4,
  // 0), e2 = (0, 2) and d = (1, 1), det is 8, u = 2/8 and v = 4/8, so it is a hit. The sign of det
  // cancels out, so mirrored quads work too.
  glm::vec2 e1 = c[1] - c[0], e2 = c[3] - c[0], d = p - c[0];
  float det = Cross(e1, e2);
  if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing
  float u = Cross(d, e2) / det, v = Cross(e1, d) / det;
  const float eps = 1e-6f;
  return u >= -eps && u <= 1 + eps && v >= -eps && v <= 1 + eps;
}

}  // namespace

// The one pointer press in progress. The targets are chosen when it begins and kept until it ends,
// wherever the pointer goes; assigning Press{} ends it.
struct UiSystem::Press {
  bool active = false;
  Handle<GameObject> pressTarget, clickTarget, dragTarget;
  Handle<Camera> camera;
  glm::vec2 pressPosition{0.0f}, lastPosition{0.0f};
  bool dragging = false;
  bool eligibleForClick = false;
  Handle<GameObject> hit;
};

UiSystem::UiSystem(World& world) : world_(world), press_(std::make_unique<Press>()) {}
UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), Handle<Canvas>(c)) == canvases_.end())
    canvases_.emplace_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
  std::erase(canvases_, Handle<Canvas>(c));
}

std::vector<Canvas*> UiSystem::SortedCanvases() {
  // Expired handles go first, because the loop below dereferences each one without a check.
  std::erase_if(canvases_, [](const Handle<Canvas>& h) { return !h; });
  std::vector<std::pair<Canvas*, std::vector<int>>> list;
  for (auto& h : canvases_) {
    Canvas* c = h.get();
    // A canvas nested in another is left out: Collect reaches its objects while walking the root
    // canvas, and listing it here would collect them twice.
    if (!c->isActiveAndEnabled() || Canvas::RootOf(c->gameObject()) != c) continue;
    list.emplace_back(c, TreeKey(world_, c->gameObject()));
  }
  // Lower sortingOrder comes first and is drawn underneath; equal orders fall back to hierarchy
  // order.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a.first->sortingOrder != b.first->sortingOrder)
      return a.first->sortingOrder < b.first->sortingOrder;
    return a.second < b.second;
  });
  std::vector<Canvas*> out;
  for (auto& [c, key] : list) out.push_back(c);
  return out;
}

// ------------------------------------------------------------------ layout --

void UiSystem::Layout() {
  items_.clear();
  pendingTints_.clear();
  for (Canvas* c : SortedCanvases()) Collect(c->gameObject(), *c, nullptr, nullptr);
}

// Walks depth first, parent before children, because a child is placed within its parent's
// rectangle and drawn over it. A null parentRect marks the top of the walk; a null clip means no
// mask above.
void UiSystem::Collect(GameObject& obj, Canvas& canvas, const Rect* parentRect, const Rect* clip) {
  if (!obj.activeInHierarchy()) return;
  RectTransform* rt = nullptr;
  LayoutGroup* group = nullptr;
  bool mask = false;
  uint8_t seen = 0;
  for (auto& c : obj.components()) {
    uint8_t r = RoleOf(c.get());
    seen |= r;
    if ((r & kRect) && !rt) rt = static_cast<RectTransform*>(c.get());
    // A disabled group or mask has no effect. If an object has several enabled groups, the last
    // one is used, while for RectTransform the first one is.
    if ((r & kGroup) && c->enabled()) group = static_cast<LayoutGroup*>(c.get());
    if ((r & kMask) && c->enabled()) mask = true;
  }
  if (!rt) rt = RectTransform::Ensure(obj);
  const bool isRoot = &obj == &canvas.gameObject();
  Rect own = isRoot ? rt->PlaceAsCanvas(canvas) : rt->SyncIn(parentRect);
  // Runs once this object has its rectangle and before the walk goes down, so whatever it sets on
  // the children is in place when they are collected.
  if (group) group->Arrange();

  Rect ownClip;
  const Rect* childClip = clip;
  if (mask) {
    // Nested masks narrow each other, so one rectangle carries the clipping of all the masks
    // above. The mask's own graphics are clipped by it as well. Passing a pointer to this local is
    // fine because items copy the rectangle.
    ownClip = clip ? Intersect(*clip, rt->screenRect()) : rt->screenRect();
    childClip = &ownClip;
  }

  if (seen & (kGraphic | kButton)) {
    Camera* cam = canvas.eventCamera();
    bool visible = canvas.isScreenSpace() || cam;
    std::array<glm::vec2, 4> corners{};
    if (visible && (seen & kGraphic)) {
      auto world = rt->CornersOf(own);
      for (int i = 0; i < 4; ++i) {
        if (cam) {
          glm::vec3 s = cam->WorldToScreenPoint(world[i]);
          // One corner behind the camera drops the whole graphic, as its projection would be
          // meaningless. The children are still visited and judged by their own corners.
          if (s.z <= 0) visible = false;  // behind the camera
          corners[i] = glm::vec2(s);
        } else {
          corners[i] = glm::vec2(world[i]);
        }
      }
    }
    for (auto& c : obj.components()) {
      uint8_t r = RoleOf(c.get());
      if (!c->enabled()) continue;
      if ((r & kGraphic) && visible)
        items_.push_back(Item{static_cast<Graphic*>(c.get()), cam, corners, own,
                              childClip ? *childClip : Rect{}, childClip != nullptr});
      if (r & kButton) {
        // Buttons tint their target graphic, wherever it is drawn.
        auto* b = static_cast<Button*>(c.get());
        Graphic* target = b->targetGraphic.get();
        // A button with no target graphic tints the Image on its own object, if there is one.
        if (!target) target = obj.GetComponent<Image>();
        // A button selected by the focus keys shows as pressed, so the
        // player sees what Submit will press.
        bool focused = focusShown_ && selected_.get() == &obj && b->IsInteractable();
        if (target) pendingTints_.emplace_back(target, focused ? b->pressedColor : b->tint());
      }
    }
  }
  for (Transform* t : obj.transform().children()) Collect(t->gameObject(), canvas, &own, childClip);
}

// Goes from the last drawn item to the first, so the topmost graphic comes first in the result. It
// needs items_ filled by Layout and finds nothing otherwise.
std::vector<Graphic*> UiSystem::HitsAt(glm::vec2 p, bool firstOnly) const {
  std::vector<Graphic*> hits;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Graphic* g = it->graphic;
    // The enabled state is read again here because handlers may have run since the layout, as when
    // EndPress calls MovePress before its own hit test.
    if (!g->raycastTarget || !g->enabled()) continue;
    if (it->clipped && (it->clip.width <= 0 || it->clip.height <= 0 || !it->clip.Contains(p)))
      continue;
    bool in;
    // Under a perspective camera the corners on the screen need not form a parallelogram, which
    // InQuad assumes, so the point is brought into the graphic's local plane instead.
    if (it->camera) {
      glm::vec2 local;
      in = RectTransformUtility::ScreenPointToLocalPointInRectangle(
               RectTransform::Ensure(g->gameObject()), p, it->camera, local) &&
           it->rect.Contains(local);
    } else {
      in = InQuad(it->corners, p);
    }
    if (!in) continue;
    hits.push_back(g);
    if (firstOnly) break;
  }
  return hits;
}

std::vector<Graphic*> UiSystem::RaycastAll(glm::vec2 screenPoint) {
  Layout();
  auto hits = HitsAt(screenPoint);
  items_.clear();
  pendingTints_.clear();
  return hits;
}

// The items OnRender would draw, in the same order and without those clipped to nothing, but
// without their tints or clip rectangles.
std::vector<UiSystem::Drawn> UiSystem::DrawList() {
  Layout();
  std::vector<Drawn> out;
  out.reserve(items_.size());
  for (const Item& it : items_)
    if (!it.clipped || (it.clip.width > 0 && it.clip.height > 0))
      out.push_back(Drawn{it.graphic, it.corners, it.rect});
  items_.clear();
  pendingTints_.clear();
  return out;
}

// ------------------------------------------------------------------ events --

void UiSystem::OnInput() {
  // Focus moves before Submit is read, so when both keys go down in one frame the newly selected
  // button is clicked.
  if (Input::GetKeyDown(Key::FocusNext)) MoveFocus(1);
  if (Input::GetKeyDown(Key::FocusPrevious)) MoveFocus(-1);
  // Enter or a gamepad's A presses the selected button, as a tap would.
  if (Input::GetKeyDown(Key::Submit))
    if (GameObject* sel = selected_.get())
      if (Button* b = sel->GetComponent<Button>(); b && b->IsInteractable()) b->Click();
  bool down = Input::GetPointerDown(), held = Input::GetPointer(), up = Input::GetPointerUp();
  // Skips the layout on frames with no pointer activity. An active press still goes on, so that it
  // can be ended even if the release was not reported.
  if (!down && !held && !up && !press_->active) {
    pointerOver_ = false;
    return;
  }
  // Comes after the keys, since MoveFocus empties items_ and a click may have changed the scene.
  Layout();
  ProcessPointer();
  // True only while the pointer is held, so merely hovering over a control does not count.
  pointerOver_ = held && !HitsAt(Input::pointerPosition(), true).empty();
  items_.clear();
  pendingTints_.clear();
}

void UiSystem::ProcessPointer() {
  bool down = Input::GetPointerDown(), held = Input::GetPointer();
  glm::vec2 pos = Input::pointerPosition();
  // A press that ended, perhaps with a new one begun in the same frame.
  if (press_->active && (down || !held)) EndPress(down ? press_->lastPosition : pos);
  // When an old press is still active, it ends at its last known position, because the current one
  // belongs to the new press. The new press starts where the pointer went down, which may differ
  // from pos if it has moved since.
  if (down) BeginPress(Input::pointerPressPosition());
  if (!press_->active) return;
  if (held) {
    MovePress(pos);
  } else {
    EndPress(pos);  // pressed and released within one frame
  }
}

// Steps through the interactable buttons in draw order. The list is rebuilt on every call, so
// buttons that appeared or vanished are accounted for.
void UiSystem::MoveFocus(int step) {
  Layout();
  std::vector<GameObject*> focusable;
  for (const Item& item : items_) {
    GameObject* obj = FindHandler<Button>(&item.graphic->gameObject());
    // A button with several graphics, such as a background and a label, is listed once, at the
    // first graphic that passes the tests.
    if (!obj || std::find(focusable.begin(), focusable.end(), obj) != focusable.end()) continue;
    Button* b = obj->GetComponent<Button>();
    if (!b || !b->IsInteractable()) continue;
    glm::vec2 centre =
        (item.corners[0] + item.corners[1] + item.corners[2] + item.corners[3]) / 4.0f;
    // Only a button that would receive a tap at the graphic's centre can take focus, which leaves
    // out those covered by a dialog or clipped away.
    auto hits = HitsAt(centre, true);
    if (hits.empty() || FindHandler<Button>(&hits.front()->gameObject()) != obj) continue;
    focusable.push_back(obj);
  }
  items_.clear();
  pendingTints_.clear();
  focusShown_ = !focusable.empty();
  if (focusable.empty()) {
    selected_ = nullptr;
    return;
  }
  const int n = int(focusable.size());
  auto it = std::find(focusable.begin(), focusable.end(), selected_.get());
  // Wraps at both ends: with n = 3 and index 0, a step of -1 gives (0 - 1 + 3) % 3 = 2. With no
  // current selection in the list, going forward starts at the first button and going back at the
  // last.
  int i =
      it == focusable.end() ? (step > 0 ? 0 : n - 1) : (int(it - focusable.begin()) + step + n) % n;
  selected_ = focusable[size_t(i)];
}

void UiSystem::BeginPress(glm::vec2 p) {
  Press& s = *press_;
  auto hits = HitsAt(p, true);
  GameObject* hit = hits.empty() ? nullptr : &hits.front()->gameObject();
  s = Press{};
  s.active = true;
  s.pressPosition = s.lastPosition = p;
  s.eligibleForClick = true;
  s.hit = hit;
  if (hit)
    if (Canvas* c = Canvas::RootOf(*hit)) s.camera = c->eventCamera();

  focusShown_ = false;
  // A press on anything but an interactable button clears the selection.
  GameObject* selectable = FindHandler<Button>(hit);
  Button* button = selectable ? selectable->GetComponent<Button>() : nullptr;
  selected_ = button && button->IsInteractable() ? selectable : nullptr;

  GameObject* downTarget = FindHandler<PointerDownHandler>(hit);
  s.clickTarget = FindHandler<PointerClickHandler>(hit);
  s.dragTarget = FindHandler<DragHandler>(hit);
  // Without a down handler the click target counts as pressed, so it can still be sent the pointer
  // up and be cancelled by a drag.
  s.pressTarget = downTarget ? downTarget : s.clickTarget.get();
  PointerEventData e;
  e.position = e.pressPosition = p;
  e.pressCamera = s.camera.get();
  e.pointerPress = s.pressTarget.get();
  e.pointerDrag = s.dragTarget.get();
  e.hit = hit;
  e.eligibleForClick = true;
  // Sent last, when the press state and the selection are already complete, so the handler sees
  // them settled.
  Send<PointerDownHandler>(downTarget, &PointerDownHandler::OnPointerDown, e);
}

void UiSystem::MovePress(glm::vec2 p) {
  Press& s = *press_;
  // Reads the press at the time of the call, so an event built after dragging is set carries the
  // new flag.
  auto event = [&](glm::vec2 at, glm::vec2 delta) {
    PointerEventData e;
    e.position = at;
    e.delta = delta;
    e.pressPosition = s.pressPosition;
    e.pressCamera = s.camera.get();
    e.pointerPress = s.pressTarget.get();
    e.pointerDrag = s.dragTarget.get();
    e.hit = s.hit.get();
    e.dragging = s.dragging;
    e.eligibleForClick = s.eligibleForClick;
    return e;
  };
  GameObject* drag = s.dragTarget.get();
  // A drag starts only once the pointer is dragThreshold away from the press position; smaller
  // movements leave the press a plain tap.
  if (drag && !s.dragging && glm::length(p - s.pressPosition) >= dragThreshold) {
    s.dragging = true;
    PointerEventData e = event(s.pressPosition, glm::vec2(0.0f));
    Send<BeginDragHandler>(drag, &BeginDragHandler::OnBeginDrag, e);
    // Dragging something else cancels the pressed control.
    if (GameObject* pressed = s.pressTarget.get(); pressed != drag) {
      s.eligibleForClick = false;
      e.eligibleForClick = false;
      Send<PointerUpHandler>(pressed, &PointerUpHandler::OnPointerUp, e);
      // Cleared so that EndPress does not send this object a second pointer up.
      s.pressTarget.reset();
    }
    // The first OnDrag then covers the whole way from the press. Pressed at (10, 10) and now at
    // (30, 10), its delta is (20, 0), even if smaller moves came before the threshold.
    s.lastPosition = s.pressPosition;
  }
  if (s.dragging && p != s.lastPosition) {
    PointerEventData e = event(p, p - s.lastPosition);
    Send<DragHandler>(s.dragTarget.get(), &DragHandler::OnDrag, e);
  }
  s.lastPosition = p;
}

void UiSystem::EndPress(glm::vec2 p) {
  // Handles the last stretch of movement first, so a quick flick released in the same frame still
  // becomes a drag and can cancel the click.
  MovePress(p);
  Press& s = *press_;
  auto hits = HitsAt(p, true);
  GameObject* hit = hits.empty() ? nullptr : &hits.front()->gameObject();
  PointerEventData e;
  e.position = p;
  e.pressPosition = s.pressPosition;
  e.pressCamera = s.camera.get();
  e.pointerPress = s.pressTarget.get();
  e.pointerDrag = s.dragTarget.get();
  e.hit = hit;
  e.dragging = s.dragging;
  e.eligibleForClick = s.eligibleForClick;
  Send<PointerUpHandler>(s.pressTarget.get(), &PointerUpHandler::OnPointerUp, e);
  GameObject* click = s.clickTarget.get();
  // A click needs the release to lead to the same click handler as the press; sliding off the
  // control before letting go gives none. Handlers are told in the order up, click, end of drag.
  if (s.eligibleForClick && click && FindHandler<PointerClickHandler>(hit) == click)
    Send<PointerClickHandler>(click, &PointerClickHandler::OnPointerClick, e);
  if (s.dragging) Send<EndDragHandler>(s.dragTarget.get(), &EndDragHandler::OnEndDrag, e);
  s = Press{};
}

// --------------------------------------------------------------- drawing --

void UiSystem::OnRender() {
  // Runs even when the overlay is inactive, so the rectangles are still brought up to date each
  // time.
  Layout();
  if (Overlay::active()) {
    std::unordered_map<const Graphic*, glm::vec4> tints;
    // If several buttons tint the same graphic, the one collected last wins.
    for (auto& [g, t] : pendingTints_) tints[g] = t;
    bool clipping = false;
    Rect current;
    for (const Item& it : items_) {
      if (it.clipped && (it.clip.width <= 0 || it.clip.height <= 0)) continue;
      // Neighbouring items with an equal clip share one push. At most one clip is pushed at a
      // time, which is enough because each rectangle already includes the masks above it.
      if (clipping &&
          (!it.clipped || it.clip.min() != current.min() || it.clip.size() != current.size())) {
        Overlay::PopClip();
        clipping = false;
      }
      if (it.clipped && !clipping) {
        Overlay::PushClip({it.clip.x, it.clip.y, it.clip.width, it.clip.height});
        current = it.clip;
        clipping = true;
      }
      auto t = tints.find(it.graphic);
      it.graphic->Draw(it.corners, t == tints.end() ? glm::vec4(1.0f) : t->second);
    }
    // Closes the clip left open by the last item, keeping pushes and pops balanced.
    if (clipping) Overlay::PopClip();
  }
  items_.clear();
  pendingTints_.clear();
}

// ------------------------------------------------------------ event system --

namespace EventSystem {

namespace {
UiSystem* Current() {
  return World::HasCurrent() ? &World::Current().System<UiSystem>() : nullptr;
}
}  // namespace

GameObject* currentSelected() {
  // With no current world or no UiSystem in it, nothing is selected; IsPointerOverControl answers
  // false in the same case.
  auto* s = World::HasCurrent() ? World::Current().FindSystem<UiSystem>() : nullptr;
  return s ? s->selected() : nullptr;
}

void SetSelected(GameObject* obj) {
  if (UiSystem* s = Current()) s->SetSelected(obj);
}

bool IsPointerOverControl() {
  auto* s = World::HasCurrent() ? World::Current().FindSystem<UiSystem>() : nullptr;
  return s && s->pointerOverControl();
}

std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint) {
  UiSystem* s = Current();
  return s ? s->RaycastAll(screenPoint) : std::vector<Graphic*>{};
}

}  // namespace EventSystem

}  // namespace engine
