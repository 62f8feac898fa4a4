#include "characters/cur_attribute.h"

#include <cstdint>
#include <limits>

#include "core/game_manager.h"

namespace {

int SaturatingAffine(int base, int step, int times) {
  int64_t v = int64_t(base) + int64_t(step) * int64_t(times);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

void CurAttribute::SetCurGrade(int grade) {
  const GameManager& gm = GameManager::Instance();
  curGrade = grade;
  curMoveSpeed = gm.workerBasicSpeed + gm.workerIncreaseSpeed * static_cast<float>(grade);
  loadCapacity = SaturatingAffine(gm.workerBasicLoadCapacity, gm.workerIncreaseLoadCapacity, grade);
}
