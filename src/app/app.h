// The quarry executable: command line, window or headless run, input scripts
// and the state dump.
#pragma once

#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  std::string dataDir;  // empty: the default save folder
  std::string assetsDir;
  uint64_t seed = 0;
  bool seedSet = false;
  float dt = 0.0f;  // 0: real time in a window, 1/60 headless
  std::string scriptFile;
  long frames = -1;
  std::string screenshot;
  std::string uiBoxes;  // non-empty: the last frame's text and button boxes go there
  // How long a run that is loading, or stuck in the display, has to reach
  // the end of its frame after a stop signal before it is ended where it stands.
  double stopGrace = 3.0;
  int width = 540, height = 960;
  int startScene = 0;
  bool scriptFromFirstFrame = false;
  bool drawLast = false;  // with a script: draw only its last frames
  bool fullscreen = false;
  bool devKeys = false;     // digit keys 1 to 4 act
  std::string profileFile;  // non-empty: time the frames and write a summary there
  bool autoplay = false;
  bool autoplayHuman = false;  // the bot plays as a person: by sight, with reaction time
  std::string reportFile;      // with autoplay: the balance report
  double gameSeconds = 0;      // stop after this much game time; 0: no limit
  int autoplayWorlds = 0;      // with autoplay: stop once this many worlds are finished
  uint64_t clock = 0;          // with clockSet: the wall clock at the start, seconds since 1970 UTC
  bool clockSet = false;
};

// Parses argv. Returns an exit code when the program should stop now (help,
// bad flags), with the message already printed.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

// Runs the game; returns the process exit code.
int Run(const Options& options);

}  // namespace app
