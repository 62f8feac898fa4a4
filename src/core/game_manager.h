// The game's tuning constants, shared templates and materials, and the little
// run state everybody shares. Only `money` is saved.
#pragma once

#include <map>
#include <memory>

#include "core/saturate.h"
#include "core/singleton.h"
#include "items/prop_types.h"
#include "platform/render/material.h"
#include "platform/scene/scene.h"

class GameManager : public Singleton<GameManager> {
 public:
  // Loads the shared templates and materials by resource path, then builds a
  // new `props` map with one entry per item kind. Missing resources stay empty.
  void InIt();

  int nowLevel = 1;
  int money = 0;
  int minInitNum = 0;
  int maxInitNum = 1;
  int coinLayerCount = 25;
  int coinValue = 50;
  int sellPrice = 1;
  int itemDisappearTime = 15;
  int workerGradeUpIncreasement = 100;
  int workerPriceIncreasement = 500;
  int maxWorkerNumPerLevel = 5;
  float playerMovementSpeed = 2.5f;
  int playerLoadCapacity = 50;
  int workerBasicLoadCapacity = 11;
  int workerIncreaseLoadCapacity = 1;
  float workerBasicSpeed = 1.9f;
  float workerIncreaseSpeed = 0.1f;
  bool topViewMode = false;
  float soilThickness = 0.25f;
  int activeAirWallLayerIndex = 7;
  int activeElevatorLayerIndex = 0;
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
  float interludeTime = -2.5f;
  float cameraMoveSensitivity = 5.0f;
  bool gameSwitch = true;
  bool uiJoystickSwitch = true;
};
extern template class Singleton<GameManager>;
