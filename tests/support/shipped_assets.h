// The game's asset root as the test program found it at start (QUARRY_ASSETS,
// else the assets next to the program), before any fixture pointed the root
// at a scratch folder of its own.
#pragma once

#include <string>

namespace testing_support {

// The first call fixes it: the test program's main makes that call first.
const std::string& ShippedAssetRoot();

}  // namespace testing_support
