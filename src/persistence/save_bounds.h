// What a loaded save may ask of the game: no more workers than a level can
// hire, only the levels of the chain, a depth the pit can reach, worker
// grades of 1 and more, no negative grade, prices or money. A save beyond these is clamped, each
// change is reported, and the file as it was is kept aside.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "characters/cur_attribute.h"
#include "saves/game_cfg.h"

struct SaveBounds {
  struct Level {
    int slaveHouseFullPrice = -1;  // < 0: no upper bound known
  };
  std::unordered_map<int, Level> levels;  // by id: the levels of the chain
  int maxWorkersPerLevel = 5;
  int maxDepth = 100000;  // layers; at 0.25 units a layer, 25 km down
  int maxGrade = CurAttribute::kMaxGrade;
  float maxDistance = 10000.0f;  // of a saved position from the origin
};

// Clamps `g` in place; returns one line per change (empty: nothing changed).
std::vector<std::string> ClampToBounds(GameCfg& g, const SaveBounds& bounds);
