/*
 * Keeps a character's speed and load capacity in step with its grade: each is a basic value plus
 * an increase per grade.
 */
#include "characters/cur_attribute.h"

#include <cstdint>
#include <limits>

#include "core/game_manager.h"
#include "core/saturate.h"

void CurAttribute::SetCurGrade(int grade) {
  const GameManager& gm = GameManager::Instance();
  curGrade = grade;
  curMoveSpeed =
      gm.tuning.workerBasicSpeed + gm.tuning.workerIncreaseSpeed * static_cast<float>(grade);
  loadCapacity = SaturatingAffine(gm.tuning.workerBasicLoadCapacity,
                                  gm.tuning.workerIncreaseLoadCapacity, grade);
}
