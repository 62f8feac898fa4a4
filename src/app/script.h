// Input scripts: plain text, one command a line, '#' starts a comment.
//   wait SECONDS          stick X Y SECONDS     key DIGIT (or key esc)
//   tap X Y               press PATH            walkto X Z SECONDS
//   pause  resume  dump  quit
//   shot NAME             (the text and button boxes of the frame just drawn
//                          as NAME.json, and with a window its picture as NAME.png)
// Coordinates of tap are reference UI units (1080 x 1920, origin bottom left).
#pragma once

#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace engine {
class World;
}

namespace app {

struct ScriptCommand {
  enum Kind { Wait, Stick, Key, Tap, Press, WalkTo, Pause, Resume, Dump, Quit, Shot } kind;
  int line = 0;
  float a = 0, b = 0, seconds = 0;
  int digit = 0;     // of a key command; 0 is Esc
  std::string path;  // of a press, or the name of a shot
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;
};

// Parses a script; on error returns nullopt and sets `error` to "file:line: message".
std::optional<Script> ParseScript(const std::string& file, const std::string& text,
                                  std::string& error);

// Plays a script frame by frame: Before() feeds this frame's input and runs
// instant commands. Runtime failures (a missing button) set `error`.
class ScriptRunner {
 public:
  ScriptRunner(Script script, float frameTime);
  // Call before each frame. Returns false once the script has finished or quit.
  bool Before(engine::World& world);
  bool quit() const { return quit_; }
  // Takes a shot command's picture; false with `error` set when it cannot.
  using Shooter = std::function<bool(const std::string& name, std::string& error)>;
  void SetShooter(Shooter shooter) { shooter_ = std::move(shooter); }
  // Whether this frame is among the last `frames` before the script's end
  // or its next shot (a walk's end cannot be foreseen: all of the command's
  // frames count when it is one): the frames a picture there needs drawn.
  bool NearItsEnd(int frames) const;
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void ReleasePreviousInput();
  // Gives this frame to the running timed command; false once it is over.
  bool ContinueRunning(engine::World& world);
  // Starts a command; instant ones are done at once. False on a failure or quit.
  bool Start(const ScriptCommand& c, engine::World& world);
  bool Press(const ScriptCommand& c, engine::World& world);
  void FeedStick(glm::vec2 dir);
  void ReleaseStick();
  bool Fail(const ScriptCommand& c, const std::string& msg);

  Script script_;
  float dt_;
  size_t next_ = 0;
  int framesLeft_ = 0;  // of the running timed command
  const ScriptCommand* running_ = nullptr;
  engine::Input::StickFinger finger_;
  int releaseKey_ = -1;  // digit key to release on the next frame
  bool releaseTap_ = false;
  glm::vec2 tapPos_{0};
  bool quit_ = false;
  Shooter shooter_;
  std::string error_;
};

// Whole frames in `seconds` at `frameTime`, rounded, held inside 0..INT32_MAX.
int FramesFor(float seconds, float frameTime);

// Scripts larger than this are refused unread.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

// Reference UI units to screen pixels.
glm::vec2 RefToScreen(glm::vec2 ref);

}  // namespace app
