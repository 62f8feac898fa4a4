// The game's tuning constants, shared templates and materials, and the little
// run state everybody shares. Saved: `money`, `round` and the current world's
// `worldTime` and `worldEarned`.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/prop_types.h"
#include "core/saturate.h"
#include "core/singleton.h"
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

  // After the last world the game goes round again from the first one; each
  // round finished raises every income by half of its base.
  static constexpr int kMaxRound = 1000;
  int round = 1;
  // `base` as paid in `round` (1: as it stands), held in the int range.
  static int IncomeInRound(int base, int round);
  // An income of `base` as paid now; it counts as earned in this world.
  int Income(int base);
  // The multiplier of the round as the HUD shows it: "x1.5"; empty in round 1.
  static std::string IncomeBonusText(int round);

  // The current world so far, for its summary: seconds played, money earned.
  double worldTime = 0.0;
  int worldEarned = 0;
  // The first steps are told in the first world of the first round only.
  bool FirstWorld() const { return nowLevel <= 1 && round <= 1; }
};
extern template class Singleton<GameManager>;
