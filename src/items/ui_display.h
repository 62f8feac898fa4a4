// The coin reward effect on the UI object named "UIDisplay", whose first child
// is the money counter. A money change that comes from the world is shown
// with IconInit: coin icons pop up at a screen point, scatter and fly to an
// end point. The icons are only a picture: the wallet has been credited or
// charged already. The counter shows a gain share by share as each icon
// arrives, 1.5 s after the call; a payment shows at once.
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

  // A gain credited already whose coin icons start only when `carrier` (an
  // item on its way to a delivery) lands: the counter holds it back until
  // then. Forgotten once the carrier is gone.
  void Expect(engine::GameObject& carrier, int amount);

  // The world position of the money counter (child 0), or this object's own.
  glm::vec3 CounterPosition() const;
  // Icons created by this effect that have not arrived yet.
  int IconsInFlight() const;
  // Over every UIDisplay of the current world.
  static int AllIconsInFlight();
  // Money credited already that icons on their way have still to show.
  int MoneyInFlight() const;
  static int AllMoneyInFlight();
  // What the counter shows of `balance`: less the gains still on their way
  // (never below zero).
  static int ShownMoney(int balance);
  // Drops every icon on its way (a load replaces the game they belong to).
  void DropFlights();
  static void DropAllFlights();
  // Ends every flight now, so the counter shows the whole balance (a panel
  // over the screen wants no icons flying over it).
  void SettleFlights();
  static void SettleAllFlights();

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

 private:
  struct Flight {
    engine::Handle<engine::GameObject> icon;
    int credit = 0;       // shown on arrival; 0 for a payment, shown at the start
    bool ownIcon = true;  // false: the carrier of Expect, not ours to remove
  };
  std::vector<Flight> flying_;
};
