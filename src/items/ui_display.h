// The coin reward effect on the UI object named "UIDisplay", whose first child
// is the money counter. Every money change that comes from the world runs
// through IconInit: coin icons pop up at a screen point, scatter and fly to an
// end point. A payment (negative amount) is taken from `money` when the icons
// are created; a gain is credited share by share as each icon arrives, 1.5 s
// after the call, and never if the icon is destroyed on the way.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class Sprite;
}

// Seconds left of a span of `total` seconds of game time begun at `start`
// (never negative). Chained flights use it so that rounding each leg up to
// whole frames does not add up.
float RemainingTime(double start, float total);

class UIDisplay : public engine::Component {
 public:
  std::shared_ptr<engine::Sprite> coinSprite;
  engine::Handle<engine::GameObject> icon;  // the prototype, only during IconInit

  static void Reflect(engine::TypeBuilder<UIDisplay>& t);

  // Points are in the UI's world space (screen pixels).
  void IconInit(int getMoneyNum, int spawnNum, glm::vec3 spawnPoint, glm::vec3 endPoint,
                bool startEnlarge, bool endShrink);

  // The world position of the money counter (child 0), or this object's own.
  glm::vec3 CounterPosition() const;
  // Icons created by this effect that have not arrived yet.
  int IconsInFlight() const;
  // Over every UIDisplay of the current world.
  static int AllIconsInFlight();
  // Money that icons on their way will still credit (a save counts it).
  int MoneyInFlight() const;
  static int AllMoneyInFlight();
  // Drops every icon on its way, with what it would credit (a load replaces
  // the money with the saved amount, which already counts it).
  void DropFlights();
  static void DropAllFlights();
  // Ends every flight now, crediting what it would have credited on arrival
  // (a panel over the screen wants no icons flying over it).
  void SettleFlights();
  static void SettleAllFlights();

  void OnStart() override;

 private:
  struct Flight {
    engine::Handle<engine::GameObject> icon;
    int credit = 0;  // paid on arrival; 0 for a payment, taken at the start
  };
  std::vector<Flight> flying_;
};
