// What the program needs to live on a desktop: its name and version, where
// its assets are when installed, and its application id.
#pragma once

#include <string>

namespace app {

// "quarry 1.2.3"
std::string VersionText();
// The id the desktop entry, icon and window class share.
const char* AppId();

// The asset root, first match wins: `flag` (--assets), QUARRY_ASSETS, the
// installed data folder relative to the program (<prefix>/share/quarry/assets
// from <prefix>/bin), then what the engine finds beside the program.
std::string FindAssetRoot(const std::string& flag);

// Opens the log file under the default log folder and notes the version and
// the folders in use there.
void StartLogFile();

}  // namespace app
