// The elevator between the rim of the pit and its floor: an entrance station
// at the rim that takes a character down, and an exit station that follows
// the floor down and takes a character up. Both are trigger volumes; the
// Elevator switches them on and off by depth.
//
// A ride is one vertical tween of the character's own transform (default
// easing) with a platform cloned from GameManager's `elevatorPlane` under its
// feet. While riding, the character's Player component is off and its body
// kinematic. With n = curMineralLayerCount and t = soilThickness:
//   ride time D(n) = (n / 50) + 0.5 s (integer quotient), taken at the start;
//   down: from the entrance + (0, 2.5, 0) to world y 1.5 - t n, then z - 0.25
//         (a worker: z - 0.75, then Mining);
//   up:   from the exit + (0, 1, 0) to world y 1.5, then z + 1.5 (a worker:
//         always 3 s, then z + 1, MoveToBuilding, walking to the current
//         structure's delivery area).
// The player is taken whenever he overlaps a station, except while he holds
// the stick more than 60 degrees off the way to its middle (walking past or
// away); a worker whenever it overlaps one in MoveToLadder. The scene keeps
// the ride paths out of the station volumes.
#pragma once

#include "core/event_manager.h"
#include "platform/scene/scene.h"

namespace engine {
class Collider;
}

class Level1;
class Player;

class Elevator : public engine::Component {
 public:
  engine::Handle<engine::GameObject> entrance;  // carries EvevatorEntrance
  engine::Handle<engine::GameObject> exit;      // carries ElevatorExit
  engine::Handle<Level1> level;

  static void Reflect(engine::TypeBuilder<Elevator>& t);
  // The DOWN button (event LevelTurnDown): the player, out of the pit of
  // this mine, rides down from its entrance to the floor where he digs.
  void TakePlayerDown(const EventDate::Event& evt);
  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  // Both stations are active exactly from activeElevatorLayerIndex layers on.
  void OnUpdate() override;
};

// Seconds a ride takes at `layers` dug-out layers.
float ElevatorRideTime(int layers);

// A ride is on while the rider carries its platform.
bool ElevatorRiding(const Player& rider);
// Ends a ride where the rider is: the tween stops without landing him, the
// platform goes, his body and behaviour come back. A load does this before
// it places the player, or the ride would carry him on from there.
void ElevatorEndRide(Player& rider);

class EvevatorEntrance : public engine::Component {
 public:
  engine::Handle<Level1> level;

  static void Reflect(engine::TypeBuilder<EvevatorEntrance>& t);
  void OnStart() override;
  void OnOverlapStay(engine::Collider& other) override;
  // The ride down of `who` from this station to the floor.
  void RideDown(Player& who);
};

class ElevatorExit : public engine::Component {
 public:
  int currentLayer = -1;  // the layer count the station was last placed for
  engine::Handle<Level1> level;

  static void Reflect(engine::TypeBuilder<ElevatorExit>& t);
  void OnStart() override;
  // Follows the floor: world y 0.2 - t n, x and z kept.
  void OnUpdate() override;
  void OnOverlapStay(engine::Collider& other) override;
};

// Marks the platform template; no behaviour.
class ElevatorPlane : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<ElevatorPlane>&) {}
};
