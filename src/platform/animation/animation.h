// The animation controller of a blocky character: named states that drive a
// procedural pose of its limbs.
//
// The rig: the Animator looks among the descendants of its own object for
// objects with these names (each optional; the first match in tree order):
//   "Head", "ArmL", "ArmR", "LegL", "LegR"
// Each limb's pivot is its own origin (the shoulder or hip) and it hangs
// along its local -y; the pose turns it about its own x axis (negative angles
// swing it forward) from the local rotation it had when the Animator first
// found it. Anything that should swing with an arm (the shovel) is a child of
// that arm.
//
// States (layer 0 is the only layer):
//   "Idle"      loops; slight breathing sway of the arms and head
//   "Walk"      loops; legs swing against each other, arms against the legs
//   "Dig"       plays once: both arms rise and strike down, then the state
//               returns to the one that was playing before it ("Idle" or
//               "Walk"; after any other state, "Idle")
//   "ClimbUp"   loops; hands reach up in turn and feet step up
//   "ClimbDown" loops; the climbing cycle played backwards
// Play of an unknown name is ignored.
//
// Runs in the animation phase of the frame on scaled time times `speed`, so a
// time scale or a speed of 0 freezes the pose where it is.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "platform/scene/transform.h"

namespace engine {

class Animator : public Component {
 public:
  // Playback speed (1 = normal, 0 = frozen).
  float speed = 1.0f;
  // The state played when the component is first enabled.
  std::string defaultState = "Idle";

  static void Reflect(TypeBuilder<Animator>& t);

  // Switches to `state`; playing the current state again does nothing.
  void Play(std::string_view state);
  // Switches to `state` (or restarts it) at a normalised time in [0, 1].
  void Play(std::string_view state, float normalizedTime);

  // The current state on layer 0; `layer` other than 0 reads "".
  const std::string& currentStateName(int layer = 0) const;
  bool IsName(std::string_view state) const { return currentStateName() == state; }
  // Cycles played in the current state: 0..1 over one cycle, growing past 1
  // while a looping state repeats.
  float normalizedTime() const;
  // Seconds of one cycle of a state, or 0 for an unknown name.
  static float StateLength(std::string_view state);

  void OnEnable() override;
  void OnDisable() override;

  // One step of the pose by `dt` seconds of scaled time (the animation system
  // calls it every frame).
  void Advance(float dt);

  enum Limb { kHead, kArmL, kArmR, kLegL, kLegR, kLimbCount };
  static constexpr std::array<const char*, kLimbCount> kRigNames = {"Head", "ArmL", "ArmR", "LegL",
                                                                    "LegR"};
  // The limb found for that rig name, or nullptr.
  Transform* limb(Limb which) const;

 private:
  void Bind();
  void ApplyPose();

  std::string state_;
  std::string returnState_ = "Idle";
  float time_ = 0.0f;  // seconds in the current state
  bool bound_ = false;
  std::array<Handle<GameObject>, kLimbCount> limbs_{};
  std::array<glm::quat, kLimbCount> rest_{};
};

}  // namespace engine
