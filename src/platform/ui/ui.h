// The user-interface toolkit: canvases, rectangles with anchors, images,
// texts, buttons, pointer events to the top-most control, and conversions
// between screen points and rectangles. Include this one header.
//
// Space. A screen canvas (the UI root) drives its own Transform so that the
// world space of everything below it is screen pixels (origin at the bottom
// left): a UI object's transform().position() is where it sits on the screen,
// and tweens that move, rotate or scale UI objects work unchanged. "UI units"
// are the canvas's local units: reference-resolution units, 1080 x 1920 by
// default, turned into pixels by Canvas::scaleFactor().
//
// Rectangles. A RectTransform keeps its object's Transform local position in
// step with its anchors: the local position (x, y) is the pivot's place
// relative to the parent rectangle's pivot, and
//   local position = anchor reference point + anchoredPosition,
// where the reference point lies between the anchor corners at the pivot's
// fraction. Moving the Transform moves anchoredPosition with it; when the
// parent's size changes (the window is resized), anchoredPosition is kept.
// The Transform's local scale and rotation scale and turn the rectangle.
// Objects below a canvas without a RectTransform get a default one (centred,
// 100 x 100) at the next layout.
//
// The frame. The UI system (created on first use by any UI component) turns
// engine::Input's primary pointer into events in the input phase of the
// frame, before first-frame hooks, and lays out and submits the draw list to
// the overlay in the render phase. Headless, layout and hit-testing still
// compute; only drawing is skipped.
//
// Events. A press goes to the top-most graphic under the pointer whose
// raycastTarget is on (draw order is tree order, later on top; canvases by
// sortingOrder). From that object the nearest active and enabled component
// implementing a handler interface (self first, then ancestors) receives the
// event. Objects without a graphic are never hit.
#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace engine {

class RectTransform;

// An axis-aligned rectangle: x, y of its minimum corner, width, height.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(glm::vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
};

// How a screen canvas turns the screen into UI units.
enum class CanvasScaleMode {
  // The whole reference area stays visible: scale = min(w / refW, h / refH).
  Expand,
  // The reference area covers the screen: scale = max(w / refW, h / refH).
  Shrink,
  // Blend of matching the width (0) and the height (1), averaged in log space.
  MatchWidthOrHeight,
};
template <>
struct FieldTraits<CanvasScaleMode> {
  static void Read(CanvasScaleMode& f, const Json& j, ReadContext&);
  static void Copy(CanvasScaleMode& d, const CanvasScaleMode& s, const RemapTable&) { d = s; }
};

enum class CanvasRenderMode {
  ScreenSpaceOverlay,  // drawn over the scene in screen pixels
  WorldSpace,          // a rectangle in the 3D world, seen through `worldCamera` (or the main one)
};
template <>
struct FieldTraits<CanvasRenderMode> {
  static void Read(CanvasRenderMode& f, const Json& j, ReadContext&);
  static void Copy(CanvasRenderMode& d, const CanvasRenderMode& s, const RemapTable&) { d = s; }
};

// The root of a UI tree. A screen-space canvas places its object at the
// screen's centre with a uniform scale of scaleFactor(), and its rectangle is
// the screen in UI units. A world-space canvas leaves its Transform alone and
// takes its size from its RectTransform. A Canvas below another canvas is
// ignored (its object is a plain rectangle of the outer one).
class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
  float matchWidthOrHeight = 0.0f;  // MatchWidthOrHeight only: 0 width .. 1 height
  int sortingOrder = 0;             // higher draws later (on top) and is hit first
  Handle<Camera> worldCamera;       // WorldSpace only; empty: the main camera

  static void Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("worldCamera", &Canvas::worldCamera);
  }

  // Screen pixels per UI unit for a screen of `screen` pixels.
  static float ScaleFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode, float match);
  // Pixels per UI unit now (1 for a world-space canvas).
  float scaleFactor() const;
  // The canvas rectangle's size in UI units.
  glm::vec2 size() const;
  bool isScreenSpace() const { return renderMode == CanvasRenderMode::ScreenSpaceOverlay; }
  // The camera pointer events of this canvas report (nullptr for screen space).
  Camera* eventCamera() const;
  // The outermost enabled canvas above `obj` (itself included), or nullptr.
  static Canvas* RootOf(const GameObject& obj);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

// A 2-vector field that remembers whether prefab data set it.
struct PendingVec2 {
  glm::vec2 value{0.0f};
  bool set = false;
};
template <>
struct FieldTraits<PendingVec2> {
  static void Read(PendingVec2& f, const Json& j, ReadContext&) {
    f.value = JsonVec2(j, f.value);
    f.set = true;
  }
  static void Copy(PendingVec2& d, const PendingVec2& s, const RemapTable&) { d = s; }
};

// A rectangle in its parent rectangle. Sizes are in the parent's local units
// (UI units below a screen canvas).
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};          // fraction of this rectangle; the object's origin
  glm::vec2 sizeDelta{100.0f, 100.0f};  // size minus the anchors' span

  // Prefab data may also set "anchoredPosition", "offsetMin" and "offsetMax";
  // they are applied (in that order) at the rectangle's first layout and win
  // over the object's "position".
  static void Reflect(TypeBuilder<RectTransform>& t);

  // --- Position (kept in step with the Transform's local position) ---
  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);
  // Lower-left and upper-right corners relative to the lower-left and
  // upper-right anchor points.
  glm::vec2 offsetMin() const;
  glm::vec2 offsetMax() const;
  void SetOffsetMin(glm::vec2 v);
  void SetOffsetMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 p);
  void SetSizeDelta(glm::vec2 s);
  // Keeps the anchors and sets the size along one axis (0 x, 1 y).
  void SetSizeWithCurrentAnchors(int axis, float size);

  // --- Computed ---
  // This rectangle in its own local space: the pivot is the origin.
  Rect rect() const;
  // Corners in world space (screen pixels below a screen canvas), after the
  // Transform's scale and rotation: bottom left, bottom right, top right, top left.
  std::array<glm::vec3, 4> worldCorners() const;
  // The screen-pixel bounds of the corners (through the canvas's camera for a
  // world-space canvas).
  Rect screenRect() const;
  RectTransform* parentRect() const;
  Canvas* canvas() const { return Canvas::RootOf(gameObject()); }

  // The RectTransform of `obj`, added with defaults when missing.
  static RectTransform* Ensure(GameObject& obj);

  void OnCreate() override;

 private:
  friend class UiSystem;
  // Brings this rectangle and its ancestors up to date; returns rect().
  Rect Resolve() const;
  // With the parent's rectangle known (nullptr: none): applies pending data,
  // folds outside moves of the Transform into anchoredPosition and re-places
  // the Transform after a parent resize. Returns rect().
  Rect SyncIn(const Rect* parent) const;
  // The outermost canvas's own placement over the screen.
  Rect PlaceAsCanvas(const Canvas& canvas) const;
  Canvas* canvasHere() const;  // the outermost canvas when it is on this object
  std::array<glm::vec3, 4> CornersOf(const Rect& r) const;
  glm::vec2 parentSize() const;

  // Placement read from prefab data, waiting for the first layout. Fields, so
  // templates pass it on to their clones.
  PendingVec2 pendingAnchoredPosition_, pendingOffsetMin_, pendingOffsetMax_;
  mutable glm::vec2 anchoredPosition_{0.0f};
  mutable glm::vec2 lastReference_{0.0f};
  mutable glm::vec2 lastLocal_{0.0f};
  mutable EntityId lastParent_;
  mutable bool synced_ = false;
};

// --- Pointer events ---

struct PointerEventData {
  glm::vec2 position{0.0f};            // screen pixels, origin at the bottom left
  glm::vec2 delta{0.0f};               // movement since the previous event of this press
  glm::vec2 pressPosition{0.0f};       // where the press began
  Camera* pressCamera = nullptr;       // the pressed canvas's camera; nullptr for screen space
  GameObject* pointerPress = nullptr;  // receiver of down/up (or click) for this press
  GameObject* pointerDrag = nullptr;   // receiver of the drag events for this press
  GameObject* hit = nullptr;           // the top-most hit graphic's object now
  bool dragging = false;
  bool eligibleForClick = false;  // released over the pressed control without a drag elsewhere
};

// Handler interfaces: a component implements the ones it wants. Drag begins
// once the pointer has moved the drag threshold from where it was pressed;
// OnBeginDrag then reports the press position and the OnDrag that follows in
// the same frame the movement that crossed the threshold.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// All of them, with empty defaults, for components that want several.
// Drag events go to the nearest DragHandler; begin and end go to the same object.
class PointerHandler : public PointerDownHandler,
                       public PointerUpHandler,
                       public PointerClickHandler,
                       public BeginDragHandler,
                       public DragHandler,
                       public EndDragHandler {
 public:
  void OnPointerDown(PointerEventData&) override {}
  void OnPointerUp(PointerEventData&) override {}
  void OnPointerClick(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData&) override {}
  void OnDrag(PointerEventData&) override {}
  void OnEndDrag(PointerEventData&) override {}
};

// --- Graphics ---

// Something drawn in a rectangle, and hit by the pointer when raycastTarget is on.
class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // A template, so types derived from Graphic pull these fields in with Base<Graphic>().
  template <class T>
  static void Reflect(TypeBuilder<T>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }
  RectTransform* rectTransform() const;
  void OnCreate() override;

  // Submits this graphic to the overlay. `tint` multiplies the colour.
  virtual void Draw(const std::array<glm::vec2, 4>& screenCorners, glm::vec4 tint) const = 0;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };
template <>
struct FieldTraits<ImageType> {
  static void Read(ImageType& f, const Json& j, ReadContext&);
  static void Copy(ImageType& d, const ImageType& s, const RemapTable&) { d = s; }
};
template <>
struct FieldTraits<FillMethod> {
  static void Read(FillMethod& f, const Json& j, ReadContext&);
  static void Copy(FillMethod& d, const FillMethod& s, const RemapTable&) { d = s; }
};

// A sprite (or a plain colour without one) stretched over the rectangle.
// Sliced keeps the sprite's border at its pixel size (one sprite pixel per UI
// unit); Filled shows `fillAmount` of the rectangle from the left
// (Horizontal, fillOrigin 0) or right (fillOrigin 1), bottom or top (Vertical).
// In prefab data `type` is read from the key "imageType" ("type" names the
// component there), as an enumerator name or its number:
//   {"type": "Image", "sprite": "Sprites/UI/Disc", "imageType": "Sliced"}
class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;  // 0..1
  bool preserveAspect = false;

  static void Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
  }
  void Draw(const std::array<glm::vec2, 4>& screenCorners, glm::vec4 tint) const override;
};

// A text laid out in the rectangle. fontSize is in the rectangle's local
// units (UI units), so it scales with the canvas and the Transform.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 36.0f;
  TextAlign alignment = TextAlign::Left;
  TextVerticalAlign verticalAlignment = TextVerticalAlign::Top;
  bool wrap = true;              // break lines at word boundaries to fit the width
  std::shared_ptr<Font> font;    // the default font when empty
  glm::vec4 outlineColor{0.0f};  // alpha 0: no outline
  float outlineWidth = 0.0f;     // UI units

  static void Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("verticalAlignment", &Text::verticalAlignment)
        .Field("wrap", &Text::wrap)
        .Field("font", &Text::font)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth);
  }
  void SetText(std::string t) { text = std::move(t); }
  void Draw(const std::array<glm::vec2, 4>& screenCorners, glm::vec4 tint) const override;
};

// --- Buttons ---

// One operation bound by name in prefab data:
//   {"target": "Panel/Close", "component": "UISlaveHouse", "method": "Close"}
// calls the operation registered with Method("Close") on the target's
// UISlaveHouse (any component offering the method when "component" is empty).
struct PersistentCall {
  Handle<GameObject> target;
  std::string component;
  std::string method;
};
template <>
struct FieldTraits<PersistentCall> {
  static void Read(PersistentCall& f, const Json& j, ReadContext& ctx);
  static void Copy(PersistentCall& d, const PersistentCall& s, const RemapTable& r);
};

// What a click runs: the bound operations in order, then the listeners added
// in code (listeners are not copied into clones).
class ClickEvent {
 public:
  std::vector<PersistentCall> calls;

  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  // False when a bound operation could not be found (it is logged and skipped).
  bool Invoke();

 private:
  std::vector<std::function<void()>> listeners_;
};
template <>
struct FieldTraits<ClickEvent> {
  static void Read(ClickEvent& f, const Json& j, ReadContext& ctx) {
    FieldTraits<std::vector<PersistentCall>>::Read(f.calls, j, ctx);
  }
  static void Copy(ClickEvent& d, const ClickEvent& s, const RemapTable& r) {
    FieldTraits<std::vector<PersistentCall>>::Copy(d.calls, s.calls, r);
  }
};

// A control that runs onClick when tapped (pressed and released over it
// without dragging something else). A press selects it when interactable.
// targetGraphic (default: the Image on the same object) is tinted while
// pressed and greyed while not interactable.
class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
 public:
  bool interactable = true;
  ClickEvent onClick;
  Handle<Graphic> targetGraphic;
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Reflect(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor);
    t.Method("Click", &Button::Click);
  }
  // Runs onClick if the button is interactable, enabled and active.
  void Click();
  // Told of every click on an active button, before its onClick runs;
  // `accepted` is false when the button is not interactable (the game's
  // click and refusal sounds). One observer; an empty one removes it.
  using ClickObserver = std::function<void(Button& button, bool accepted)>;
  static void SetClickObserver(ClickObserver observer);
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool isPressed() const { return pressed_; }
  // The colour multiplier for targetGraphic now.
  glm::vec4 tint() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnDisable() override;

 private:
  bool pressed_ = false;
};

// --- Layout helpers ---

// Clips the drawing and hit-testing of its descendants to its rectangle.
class RectMask : public Component {
 public:
  static void Reflect(TypeBuilder<RectMask>&) {}
};

// Stacks the active children with a RectTransform from the top (vertical) or
// from the left (horizontal), at their own sizes, `spacing` apart, inside
// `padding` (left, right, top, bottom). The children's anchors and pivots
// are set to the stacking corner; with controlChildWidth (vertical) or
// controlChildHeight (horizontal) the children also fill the cross axis.
class LayoutGroup : public Component {
 public:
  bool vertical = true;
  float spacing = 0.0f;
  glm::vec4 padding{0.0f};  // left, right, top, bottom
  bool controlCrossSize = true;

  static void Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("vertical", &LayoutGroup::vertical)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("padding", &LayoutGroup::padding)
        .Field("controlCrossSize", &LayoutGroup::controlCrossSize);
  }
  // Places the children now (the UI system does it at every layout).
  void Arrange();
};

// --- Conversions ---

namespace RectTransformUtility {
// The screen point as a local point of `rect` (relative to its pivot, in its
// local units), through `camera` for a world-space canvas (nullptr: screen
// space). False when `rect` is null or the point cannot be projected onto the
// rectangle's plane; `localPoint` is then left unchanged.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, glm::vec2 screenPoint,
                                  const Camera* camera = nullptr);
// A world point as a screen point: unchanged (x, y) without a camera.
glm::vec2 WorldToScreenPoint(const Camera* camera, glm::vec3 world);
}  // namespace RectTransformUtility

// --- The event system ---

namespace EventSystem {
// The selected control (an interactable Button pressed last), or nullptr. A
// press on anything else clears it.
GameObject* currentSelected();
void SetSelected(GameObject* obj);
// True while the primary pointer is over a raycast-target graphic.
bool IsPointerOverControl();
// Graphics under a screen point, top-most first (raycast targets only).
std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);
}  // namespace EventSystem

// The frame system behind the toolkit. Components create it on first use;
// tests may call Layout() to place rectangles without stepping a frame.
class UiSystem : public FrameSystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;

  void OnInput() override;
  void OnRender() override;
  int order() const override { return 100; }  // after the 3D renderers

  // Brings every rectangle up to date (canvas sizes, anchors, layout groups).
  void Layout();
  // For the event system.
  std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);
  // What a layout now draws, in draw order (later on top): each graphic with
  // its corners on the screen (bottom left, bottom right, top right, top
  // left) and its own rectangle in local units. For checks of a frame.
  struct Drawn {
    Graphic* graphic;
    std::array<glm::vec2, 4> corners;
    Rect rect;
  };
  std::vector<Drawn> DrawList();
  GameObject* selected() const { return selected_.get(); }
  void SetSelected(GameObject* obj) { selected_ = obj; }
  float dragThreshold = 10.0f;
  bool pointerOverControl() const { return pointerOver_; }

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

 private:
  struct Press;
  struct Item;
  void ProcessPointer();
  void Collect(GameObject& obj, Canvas& canvas, const Rect* parentRect, const Rect* clip);
  std::vector<Graphic*> HitsAt(glm::vec2 screenPoint, bool firstOnly = false) const;
  // Selects the next (+1) or previous (-1) interactable button in drawing
  // order among those not covered by something drawn over them.
  void MoveFocus(int step);
  void BeginPress(glm::vec2 p);
  void MovePress(glm::vec2 p);
  void EndPress(glm::vec2 p);
  std::vector<Canvas*> SortedCanvases();

  World& world_;
  std::vector<Handle<Canvas>> canvases_;
  Handle<GameObject> selected_;
  bool focusShown_ = false;  // the selection came from the focus keys: it is drawn
  bool pointerOver_ = false;
  std::unique_ptr<Press> press_;
  std::vector<Item> items_;  // the last layout, in draw order; valid within one phase
  std::vector<std::pair<const Graphic*, glm::vec4>> pendingTints_;
};

}  // namespace engine
