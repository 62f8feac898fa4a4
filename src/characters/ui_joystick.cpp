/*
 * Turns drags into a vector that readers poll through GetDir. A drag's begin raises inDrag and, in
 * the moving modes, places the base; its steps position the knob and store v; its end clears both.
 * Between drags OnUpdate eases the knob home without touching v, so readers see rest at once while
 * the knob is still travelling. OnStart has to run before the first drag, because it measures the
 * radius that limits the knob.
 */
#include "characters/ui_joystick.h"

#include "core/ui_manager.h"
#include "platform/input/input.h"

namespace {
constexpr float kKnobReturn = 0.1f;  // share of the way back to the centre per frame
// Where the movement keys and input scripts press a finger on the stick, on the
// 1080 x 1920 reference screen: lower middle, the knob's travel of 150 units.
constexpr glm::vec2 kReferenceScreen{1080.0f, 1920.0f};
constexpr glm::vec2 kStickCentre{540.0f, 480.0f};
constexpr float kStickReach = 150.0f;
}  // namespace

// An unknown name, or a value that is neither integer nor string, leaves the mode as it was.
void engine::FieldTraits<JoystickType>::Read(JoystickType& f, const Json& j, ReadContext&) {
  if (j.is_number_integer()) f = static_cast<JoystickType>(j.get<int>());
  if (!j.is_string()) return;
  const std::string s = j.get<std::string>();
  if (s == "Normal") f = JoystickType::Normal;
  if (s == "PosCanChange") f = JoystickType::PosCanChange;
  if (s == "FollowMove") f = JoystickType::FollowMove;
}

void UIJoystick::Reflect(engine::TypeBuilder<UIJoystick>& t) {
  // "type" names the component itself in prefab data, so the mode is read
  // as "joystickType".
  t.Field("joystickType", &UIJoystick::type)
      .Field("background", &UIJoystick::background)
      .Field("thumb", &UIJoystick::thumb);
  t.Method("SetZero", &UIJoystick::SetZero);
}

// The length test avoids dividing by zero at rest. A v of (30, 40) has length 50 and gives (0.6,
// 0.8).
glm::vec2 UIJoystick::GetDir() const {
  const float len = glm::length(v);
  return len > 0.0f ? v / len : glm::vec2(0.0f);
}

void UIJoystick::UpdateShow(bool isShow) {
  if (engine::RectTransform* b = background.get()) b->gameObject().SetActive(isShow);
  if (engine::RectTransform* k = thumb.get()) k->gameObject().SetActive(isShow);
}

glm::vec2 UIJoystick::Screen2UI(glm::vec2 v, const engine::RectTransform* rect,
                                const engine::Camera* camera) {
  glm::vec2 local(0.0f);
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, v, camera, local))
    return glm::vec2(0.0f);
  return local;
}

void UIJoystick::OnCreate() {
  engine::Input::SetStickGeometry(kReferenceScreen, kStickCentre, kStickReach);
}

void UIJoystick::OnStart() {
  // The two images must not catch the pointer, as the drag handlers sit on the joystick's own
  // element.
  for (auto* r : {background.get(), thumb.get()})
    if (r)
      if (auto* img = r->gameObject().GetComponent<engine::Image>()) img->raycastTarget = false;
  // Half the base's width is the radius: a base 300 units wide lets the knob travel 150.
  if (engine::RectTransform* b = background.get()) maxDragDist = b->rect().width * 0.5f;
  if (Moves()) UpdateShow(false);
}

void UIJoystick::OnUpdate() {
  if (inDrag) return;
  if (engine::RectTransform* k = thumb.get()) {
    glm::vec2 p = k->anchoredPosition();
    // The step shrinks with the distance left: 100 units out becomes 90, then 81.
    k->SetAnchoredPosition(p + (glm::vec2(0.0f) - p) * kKnobReturn);
  }
}

void UIJoystick::OnBeginDrag(engine::PointerEventData& e) {
  inDrag = true;
  if (!Moves()) return;
  if (engine::RectTransform* b = background.get()) {
    glm::vec2 p = Screen2UI(e.position, b->parentRect(), e.pressCamera);
    b->transform().SetLocalPosition({p.x, p.y, 0.0f});
  }
  UpdateShow(true);
}

// With a radius of 150 and the finger at (0, 200), dist is 200: FollowMove shifts the base up by
// 50, the knob stops at (0, 150), and v becomes (0, 200). The stored vector is not clamped, so
// GetDirAndDist can report more than MaxDragDist.
void UIJoystick::OnDrag(engine::PointerEventData& e) {
  engine::RectTransform* k = thumb.get();
  glm::vec2 p = Screen2UI(e.position, k ? k->parentRect() : nullptr, e.pressCamera);
  const float dist = glm::length(p);
  const glm::vec2 n = dist > 0.0f ? p / dist : glm::vec2(0.0f);
  if (dist > maxDragDist) {
    if (type == JoystickType::FollowMove)
      if (engine::RectTransform* b = background.get()) {
        glm::vec3 at = b->transform().localPosition();
        glm::vec2 shift = n * (dist - maxDragDist);
        b->transform().SetLocalPosition({at.x + shift.x, at.y + shift.y, at.z});
      }
    if (k) k->transform().SetLocalPosition({n * maxDragDist, 0.0f});
  } else if (k) {
    k->transform().SetLocalPosition({p, 0.0f});
  }
  v = n * dist;
}

void UIJoystick::OnEndDrag(engine::PointerEventData&) {
  v = glm::vec2(0.0f);
  inDrag = false;
  if (Moves()) UpdateShow(false);
}

bool JoystickAtRest(const UIJoystick* joystick) {
  if (!joystick) return true;
  glm::vec2 d = joystick->GetDir();
  // Compares the squared length, so the tolerance is a length of 1e-5.
  return glm::dot(d, d) < 1e-10f;
}

UIJoystick* UiRootJoystick() {
  engine::GameObject* root = UiManager::Instance().uisRoot.get();
  engine::Transform* first = root ? root->transform().GetChild(0) : nullptr;
  return first ? first->gameObject().GetComponent<UIJoystick>() : nullptr;
}

QUARRY_COMPONENT(UIJoystick);
