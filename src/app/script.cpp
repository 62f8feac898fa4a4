/*
 * Parses a text script into commands and plays them frame by frame as engine input. The whole text
 * is checked first, so a bad line is reported before anything plays. Before then drives each
 * frame: it lets go of the last frame's key or tap, then lets the running command use the frame or
 * starts further commands until one does. Timed commands count frames worked out from a fixed
 * frame time, not from a clock.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/debug/state_dump.h"
#include "platform/input/input.h"
#include "platform/numeric/saturate.h"
#include "platform/portable/float_chars.h"
#include "platform/scene/scene.h"
#include "platform/screen/screen.h"

namespace app {
namespace {

// The whole word must be one finite number: "1.5x" fails because p stops before e.
bool ParseFloat(const std::string& s, float& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = portable::FromChars(b, e, out);
  return ec == std::errc() && p == e && std::isfinite(out);
}

std::vector<std::string> Split(const std::string& line) {
  std::istringstream ss(line);
  std::vector<std::string> out;
  std::string w;
  while (ss >> w) out.push_back(w);
  return out;
}

// The key of a key command: digits 1 to 4, or 0 for Esc.
engine::Key KeyOf(int digit) {
  return digit == 0 ? engine::Key::Escape : engine::Key(int(engine::Key::Alpha1) + digit - 1);
}

}  // namespace

// Rounds to the nearest frame: at 1/60 s a frame, 0.5 s gives 30 frames and 0.005 s gives none.
int FramesFor(float seconds, float frameTime) {
  // In double, and held at the int range: 1e10 s must not wrap to nothing.
  return std::max(0, SaturatingCast<int>(std::round(double(seconds) / double(frameTime))));
}

// Each axis scales by itself: on a 540 by 960 screen, (540, 960) becomes (270, 480).
glm::vec2 RefToScreen(glm::vec2 ref) {
  return {ref.x * float(engine::Screen::width()) / 1080.0f,
          ref.y * float(engine::Screen::height()) / 1920.0f};
}

std::optional<Script> ParseScript(const std::string& file, const std::string& text,
                                  std::string& error) {
  Script script{file, {}};
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& msg) {
    error = file + ":" + std::to_string(lineNo) + ": " + msg;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // The cut comes before the split, so a '#' ends the line even inside a press path.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    auto w = Split(raw);
    if (w.empty()) continue;
    ScriptCommand c{};
    c.line = lineNo;
    const std::string& cmd = w[0];
    // Counts the words after the command. It must pass before nums runs, since nums indexes w
    // without a bounds check.
    auto need = [&](size_t n) { return w.size() == n + 1; };
    auto nums = [&](size_t from, std::initializer_list<float*> outs) {
      size_t i = from;
      for (float* o : outs)
        if (!ParseFloat(w[i++], *o)) return false;
      return true;
    };
    if (cmd == "wait") {
      if (!need(1) || !nums(1, {&c.seconds}) || c.seconds < 0) return fail("usage: wait SECONDS");
      c.kind = ScriptCommand::Wait;
    } else if (cmd == "stick") {
      if (!need(3) || !nums(1, {&c.a, &c.b, &c.seconds}) || c.seconds < 0)
        return fail("usage: stick X Y SECONDS");
      c.kind = ScriptCommand::Stick;
    } else if (cmd == "key") {
      const bool esc = need(1) && w[1] == "esc";
      if (!esc && (!need(1) || w[1].size() != 1 || w[1][0] < '1' || w[1][0] > '4'))
        return fail("usage: key DIGIT (1 to 4) or key esc");
      c.kind = ScriptCommand::Key;
      c.digit = esc ? 0 : w[1][0] - '0';
    } else if (cmd == "tap") {
      if (!need(2) || !nums(1, {&c.a, &c.b})) return fail("usage: tap X Y");
      c.kind = ScriptCommand::Tap;
    } else if (cmd == "press") {
      if (w.size() < 2) return fail("usage: press PATH");
      c.kind = ScriptCommand::Press;
      // Paths may hold spaces ("Row 1"): take the rest of the line.
      auto pos = raw.find("press") + 5;
      // Taken from raw because w has lost the spacing: "press Menu/Row 1 # x" gives "Menu/Row 1".
      // A second word is known to exist, so both trims find a character to stop at.
      c.path = raw.substr(pos);
      c.path.erase(0, c.path.find_first_not_of(" \t"));
      c.path.erase(c.path.find_last_not_of(" \t\r") + 1);
    } else if (cmd == "walkto") {
      if (!need(3) || !nums(1, {&c.a, &c.b, &c.seconds}) || c.seconds < 0)
        return fail("usage: walkto X Z SECONDS");
      c.kind = ScriptCommand::WalkTo;
    } else if (cmd == "shot") {
      if (!need(1)) return fail("usage: shot NAME");
      c.kind = ScriptCommand::Shot;
      c.path = w[1];
    } else if (cmd == "pause" || cmd == "resume" || cmd == "dump" || cmd == "quit") {
      if (!need(0)) return fail(cmd + " takes no arguments");
      c.kind = cmd == "pause"    ? ScriptCommand::Pause
               : cmd == "resume" ? ScriptCommand::Resume
               : cmd == "dump"   ? ScriptCommand::Dump
                                 : ScriptCommand::Quit;
    } else {
      // A line of a huge file may be huge: name only its start.
      return fail("unknown command '" + (cmd.size() > 40 ? cmd.substr(0, 40) + "..." : cmd) + "'");
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

ScriptRunner::ScriptRunner(Script script, float frameTime)
    : script_(std::move(script)), dt_(frameTime) {}

// Always returns false, so a caller can report and end the script in one return.
bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& msg) {
  error_ = script_.file + ":" + std::to_string(c.line) + ": " + msg;
  return false;
}

// The same finger the movement keys use, so scripts and keyboards steer alike.
void ScriptRunner::FeedStick(glm::vec2 dir) {
  finger_.Hold(dir);
}

void ScriptRunner::ReleaseStick() {
  finger_.Release();
}

// True means a command holds this frame; false means the script ended, quit or failed. Commands
// that take no time leave running_ null, so several can run in one frame, and "wait 0" also passes
// straight on.
bool ScriptRunner::Before(engine::World& world) {
  // Comes first even when no commands are left, so a key or tap on the last scripted frame is
  // still released.
  ReleasePreviousInput();
  for (;;) {
    if (running_) {
      if (ContinueRunning(world)) return true;  // this frame is the command's
      running_ = nullptr;
    }
    if (quit_ || next_ >= script_.commands.size()) return false;
    if (!Start(script_.commands[next_++], world)) return false;
  }
}

// Press, pause, resume and dump take no frames, so the scan passes over them; a timed command
// before the next shot, quit or end of script makes the answer false.
bool ScriptRunner::NearItsEnd(int frames) const {
  if (!running_) return false;
  for (size_t i = next_; i < script_.commands.size(); ++i) {
    const auto kind = script_.commands[i].kind;
    if (kind == ScriptCommand::Quit || kind == ScriptCommand::Shot) break;
    if (kind == ScriptCommand::Wait || kind == ScriptCommand::Stick ||
        kind == ScriptCommand::WalkTo || kind == ScriptCommand::Key || kind == ScriptCommand::Tap)
      return false;
  }
  // Frames left after this one, of a wait or a stick.
  const auto kind = running_->kind;
  // The count is already lowered for this frame: with frames at 3, the values 2, 1 and 0 mark the
  // last three. A walk can end early on arrival, so its count is not used and the answer is true
  // throughout.
  return !(kind == ScriptCommand::Wait || kind == ScriptCommand::Stick) || framesLeft_ < frames;
}

// A key or a tap of the previous frame lets go now.
void ScriptRunner::ReleasePreviousInput() {
  if (releaseKey_ >= 0) {
    engine::Input::FeedKeyUp(KeyOf(releaseKey_));
    releaseKey_ = -1;
  }
  if (releaseTap_) {
    engine::Input::FeedPointerUp(tapPos_);
    releaseTap_ = false;
  }
}

bool ScriptRunner::ContinueRunning(engine::World& world) {
  const ScriptCommand& c = *running_;
  if (c.kind == ScriptCommand::WalkTo) {
    engine::GameObject* player = world.FindWithTag("Player");
    glm::vec2 to{0};
    if (player) {
      glm::vec3 p = player->transform().position();
      to = glm::vec2(c.a - p.x, c.b - p.z);
    }
    // Running out of time is not an error: the walk ends and the next command starts in the same
    // frame.
    if (!player || glm::length(to) < 0.5f || framesLeft_ <= 0) {
      ReleaseStick();
      return false;
    }
    // The 0.5 test above keeps a zero vector, which has no direction, out of normalize.
    FeedStick(glm::normalize(to));
    --framesLeft_;
    return true;
  }
  if (framesLeft_ > 0) {
    if (c.kind == ScriptCommand::Stick) FeedStick({c.a, c.b});
    --framesLeft_;
    return true;
  }
  if (c.kind == ScriptCommand::Stick) ReleaseStick();
  return false;
}

bool ScriptRunner::Start(const ScriptCommand& c, engine::World& world) {
  switch (c.kind) {
    case ScriptCommand::Wait:
    case ScriptCommand::Stick:
    case ScriptCommand::WalkTo:
      // Points into script_.commands, so that list must not change while a command runs.
      running_ = &c;
      framesLeft_ = FramesFor(c.seconds, dt_);
      return true;
    case ScriptCommand::Key:
      engine::Input::FeedKeyDown(KeyOf(c.digit));
      releaseKey_ = c.digit;
      // A key press takes one frame, so the next command sees its effect.
      running_ = &c;
      // The loop in Before gives this frame to the command at once, taking the count to 0; the
      // next call releases the key, then moves on.
      framesLeft_ = 1;
      return true;
    case ScriptCommand::Tap:
      tapPos_ = RefToScreen({c.a, c.b});
      engine::Input::FeedPointerDown(tapPos_);
      releaseTap_ = true;
      running_ = &c;
      framesLeft_ = 1;
      return true;
    case ScriptCommand::Press:
      return Press(c, world);
    case ScriptCommand::Pause:
      world.BroadcastAppPause(true);
      return true;
    case ScriptCommand::Resume:
      world.BroadcastAppPause(false);
      return true;
    case ScriptCommand::Dump:
      std::cout << engine::StateDump::Collect().dump() << "\n" << std::flush;
      return true;
    case ScriptCommand::Quit:
      quit_ = true;
      return false;
    case ScriptCommand::Shot: {
      std::string why = "this run cannot take shots";
      if (!shooter_ || !shooter_(c.path, why)) return Fail(c, "shot " + c.path + ": " + why);
      return true;
    }
  }
  return true;
}

// Clicks the first button on the object at the command's path.
bool ScriptRunner::Press(const ScriptCommand& c, engine::World& world) {
  engine::GameObject* obj = world.FindPath(c.path);
  if (!obj) return Fail(c, "no object at '" + c.path + "'");
  for (auto& comp : obj->components()) {
    // Any component type with a method named "Click" counts as a button, and the call happens at
    // once, within the current frame.
    if (const engine::MethodInfo* m = comp->type().Method("Click")) {
      m->call(comp.get());
      return true;
    }
  }
  return Fail(c, "no button at '" + c.path + "'");
}

}  // namespace app
