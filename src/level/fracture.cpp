#include "level/fracture.h"

#include <limits>

void Fracture::Initialize() {
  if (initCount < std::numeric_limits<int>::max()) ++initCount;
}

QUARRY_COMPONENT(Fracture);
