/*
 * Counts Initialize calls, saturating instead of overflowing.
 */
#include "level/fracture.h"

#include "core/saturate.h"

void Fracture::Initialize() {
  initCount = SaturatingAdd(initCount, 1);
}

QUARRY_COMPONENT(Fracture);
