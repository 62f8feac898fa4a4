#include "transport/elevator.h"

QUARRY_COMPONENT(Elevator);
