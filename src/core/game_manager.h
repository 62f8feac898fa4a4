// The game's shared service: the run's state (saved), the tuning numbers read
// from data, the switches of the moment, shared templates and materials.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/game_state.h"
#include "core/prop_types.h"
#include "core/saturate.h"
#include "core/singleton.h"
#include "core/tuning.h"
#include "platform/render/material.h"
#include "platform/scene/scene.h"

class GameManager : public Singleton<GameManager> {
 public:
  // Loads the shared templates and materials by resource path, then builds a
  // new `props` map with one entry per item kind. Missing resources stay empty.
  void InIt();

  // The run: money, world, round and the world's summary (saved).
  GameState state;
  // The tuning numbers, from the shipped data.
  Tuning tuning = Tuning::Shipped();
  bool topViewMode = false;
  engine::Handle<engine::GameObject> uiJoystick;
  engine::Handle<engine::GameObject> player;
  engine::Handle<engine::GameObject> coin;
  engine::Handle<engine::GameObject> ladder;
  engine::Handle<engine::GameObject> elevatorPlane;
  std::map<EPropType, engine::Handle<engine::GameObject>> props;
  std::shared_ptr<engine::Material> enemyMaterial;
  std::shared_ptr<engine::Material> playerMaterial;
  std::shared_ptr<engine::Material> diamondMaterial;
  std::shared_ptr<engine::Material> coinDirtMaterial;
  engine::Handle<engine::GameObject> evolutionEffect;
  engine::Handle<engine::GameObject> passEffect;
  bool gameSwitch = true;
  bool uiJoystickSwitch = true;
};
extern template class Singleton<GameManager>;
