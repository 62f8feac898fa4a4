// The on-screen stick. Drags on the joystick's own element move the knob
// (`thumb`) within the base's (`background`) radius; readers poll GetDir every
// frame: a unit vector while dragging, the zero vector at rest.
//
// Modes: Normal keeps the base where the layout put it and always shows it;
// PosCanChange hides it at rest and places it under the finger when a drag
// begins; FollowMove does the same and slides the base after a finger that
// leaves the radius. Drag vectors are in the local space of the knob's parent.
#pragma once

#include <glm/glm.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

enum class JoystickType : int32_t { Normal = 0, PosCanChange = 1, FollowMove = 2 };

// Prefab data may name the mode ("FollowMove") or give its number.
template <>
struct engine::FieldTraits<JoystickType> {
  static void Read(JoystickType& f, const Json& j, ReadContext& ctx);
  static void Copy(JoystickType& d, const JoystickType& s, const RemapTable&) { d = s; }
};

class UIJoystick : public engine::Component,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
 public:
  JoystickType type = JoystickType::Normal;
  engine::Handle<engine::RectTransform> background;
  engine::Handle<engine::RectTransform> thumb;

 private:
  bool inDrag = false;
  float maxDragDist = 0.0f;
  glm::vec2 v{0.0f};

 public:
  static void Reflect(engine::TypeBuilder<UIJoystick>& t);

  // `v` normalised, or the zero vector while `v` is zero.
  glm::vec2 GetDir() const;
  // `v` as it is: direction and distance in UI units.
  glm::vec2 GetDirAndDist() const { return v; }
  void SetZero() { v = glm::vec2(0.0f); }
  void UpdateShow(bool isShow);
  // The screen point as a local point of `rect`; the zero vector when the
  // conversion fails.
  static glm::vec2 Screen2UI(glm::vec2 v, const engine::RectTransform* rect,
                             const engine::Camera* camera);

  bool InDrag() const { return inDrag; }
  float MaxDragDist() const { return maxDragDist; }

  // Tells the engine where the keys' finger presses on this stick.
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

 private:
  bool Moves() const {
    return type == JoystickType::PosCanChange || type == JoystickType::FollowMove;
  }
};

// True when the stick is at rest: GetDir is the zero vector within the usual
// tolerance. A missing joystick counts as at rest.
bool JoystickAtRest(const UIJoystick* joystick);
// The joystick on child 0 of the UI root, or nullptr.
UIJoystick* UiRootJoystick();
