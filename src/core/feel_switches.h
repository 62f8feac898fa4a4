// The player's switches that the rooms below the settings obey: screen shake
// and vibration. The settings store (persistence/) hands its readers here
// when the program starts; without them both read as on.
#pragma once

#include <functional>

namespace feel {

using Reader = std::function<bool()>;

// Hands the readers of the two switches; an empty one reads as on.
void SetReaders(Reader shake, Reader haptics);
bool ShakeOn();
bool HapticsOn();

}  // namespace feel
