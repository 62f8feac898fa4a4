// Integer counters (money, prices, counts) saturate instead of overflowing;
// the helpers live with the engine, so that its data readers share them.
#pragma once

#include "platform/numeric/saturate.h"
