// Paying off a price in paced instalments while the player stands still in a
// trigger volume: shared by the worker house and the passageway.
#pragma once

#include <glm/glm.hpp>

class UIDisplay;
class UIJoystick;

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace payment {

// The instalment of one step: `buySpeed` at full speed, 1 near the end of the
// price or when money runs low. Never more than the price or the money left.
int StepSize(int price, int money, int buySpeed);

// The joystick the player steers with: the one on the UI root's first child,
// else the first one under the UI root; nullptr when there is none.
UIJoystick* FindJoystick();

// True while the joystick reports no direction (or there is no joystick).
bool JoystickAtRest();

// The coin effect on the object named "UIDisplay", or nullptr.
UIDisplay* FindCoinEffect();

// Takes `step` from the money: one coin flies from the money counter to the
// screen position of `target`, and the effect debits the money as it starts.
// Without a coin effect the money is debited directly, so nothing is ever
// paid for free.
void Pay(UIDisplay* effect, int step, glm::vec3 target);

// The pause before the next instalment: false while the joystick moves or
// while `timer` is still counting up to `pauseTime` (it counts on here).
bool InstalmentDue(float& timer, float pauseTime);

// Pays one instalment of `price` towards `target` and restarts the pause.
// False, with nothing paid, when the player has no money left.
bool PayInstalment(int& price, float& timer, int buySpeed, UIDisplay* effect, glm::vec3 target);

// The box collider that blocks the way (the first that is not a trigger), or
// nullptr.
engine::Collider* SolidCollider(const engine::GameObject& owner);

// Writes `price` into the world text of the price sign, child 1 of `owner`.
void ShowPrice(engine::Transform& owner, int price);

// Switches child `index` of `t` on or off, if there is one.
void SetChildActive(engine::Transform& t, int index, bool on);

}  // namespace payment
