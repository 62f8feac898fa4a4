// The game's tuning numbers: the mine's start, the coins' worth, the workers'
// prices and growth, speeds, capacities and the pit's measures. They are data,
// written with the per-mine prices by the world generator (`make assets`) to
// kTuningPath and read once at start.
#pragma once

#include <string>
#include <vector>

#include "platform/json/json.h"

inline constexpr const char* kTuningPath = "Data/Tuning.json";

struct Tuning {
  int minInitNum = 0;
  int maxInitNum = 0;
  int coinLayerCount = 0;
  int coinValue = 0;
  int sellPrice = 0;
  int itemDisappearTime = 0;
  int workerGradeUpIncreasement = 0;
  int workerPriceIncreasement = 0;
  int maxWorkerNumPerLevel = 0;
  float playerMovementSpeed = 0.0f;
  int playerLoadCapacity = 0;
  int workerBasicLoadCapacity = 0;
  int workerIncreaseLoadCapacity = 0;
  float workerBasicSpeed = 0.0f;
  float workerIncreaseSpeed = 0.0f;
  float soilThickness = 0.0f;
  int activeAirWallLayerIndex = 0;
  int activeElevatorLayerIndex = 0;
  float interludeTime = 0.0f;
  float cameraMoveSensitivity = 0.0f;

  // Every number from `data`; the names of those missing or not numbers (the
  // members named keep their values).
  std::vector<std::string> Read(const engine::Json& data);
  // The shipped numbers (kTuningPath under the asset root), kept once read.
  // A missing or incomplete file is logged.
  static const Tuning& Shipped();
};
