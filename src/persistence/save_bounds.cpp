#include "persistence/save_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Clamps one value, noting the change as "<what> <old> -> <new>".
void Clamp(int& v, int lo, int hi, const std::string& what, std::vector<std::string>& out) {
  const int was = v;
  v = std::clamp(v, lo, std::max(lo, hi));
  if (v != was) out.push_back(what + " " + std::to_string(was) + " -> " + std::to_string(v));
}

}  // namespace

std::vector<std::string> ClampToBounds(GameCfg& g, const SaveBounds& b) {
  std::vector<std::string> out;
  Clamp(g.money, 0, INT32_MAX, "money", out);
  // 0 is the grade of a new saved game (a cleared one); the player's own
  // speed and capacity do not depend on it.
  Clamp(g.playerGrade, 0, b.maxGrade, "player grade", out);

  size_t dropped = 0;
  g.levelsDate.RemoveUnless([&](int id) {
    // With no chain known (no level in the scene) nothing is judged.
    const bool keep = b.levels.empty() || b.levels.count(id) > 0;
    if (!keep) ++dropped;
    return keep;
  });
  if (b.levels.empty()) dropped = 0;
  if (dropped > 0)
    out.push_back(std::to_string(dropped) + " levels that the game does not have left out");

  for (auto& [id, d] : g.levelsDate) {
    const std::string level = "level " + std::to_string(id) + ": ";
    auto known = b.levels.find(id);
    const SaveBounds::Level lb = known == b.levels.end() ? SaveBounds::Level{} : known->second;
    if (d.buildingDate.size() > 1) {
      d.buildingDate.resize(1);
      out.push_back(level + "extra delivery counts left out");
    }
    for (int& n : d.buildingDate) Clamp(n, 0, INT32_MAX, level + "deliveries", out);
    Clamp(d.slaveHouseDate, 0, lb.slaveHouseFullPrice < 0 ? INT32_MAX : lb.slaveHouseFullPrice,
          level + "worker house price", out);
    Clamp(d.nextLevelMoney, 0, INT32_MAX, level + "passageway price", out);
    Clamp(d.curMineralLayerCount, 0, b.maxDepth, level + "depth", out);
    const size_t maxWorkers = size_t(std::max(0, b.maxWorkersPerLevel));
    if (d.allSlaveDate.size() > maxWorkers) {
      out.push_back(level + std::to_string(d.allSlaveDate.size()) + " workers -> " +
                    std::to_string(maxWorkers));
      d.allSlaveDate.resize(maxWorkers);
    }
    if (d.allSlavePosition.size() > d.allSlaveDate.size())
      d.allSlavePosition.resize(d.allSlaveDate.size());
    // Far off the map: the workers then start over the house, as new ones do.
    for (const glm::vec3& p : d.allSlavePosition)
      if (std::fabs(p.x) > b.maxDistance || std::fabs(p.y) > b.maxDistance ||
          std::fabs(p.z) > b.maxDistance) {
        d.allSlavePosition.clear();
        out.push_back(level + "worker positions off the map left out");
        break;
      }
    for (int& grade : d.allSlaveDate) Clamp(grade, 1, b.maxGrade, level + "worker grade", out);
  }
  return out;
}
