#include "app/app.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/script.h"
#include "platform/application/application.h"
#include "platform/debug/state_dump.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/screen/screen.h"
#include "platform/window/window.h"

namespace app {
namespace {
// A run of a billion frames is 190 days at 60 per second; more is a typo.
constexpr uint64_t kMaxFrames = 1'000'000'000'000ull;
constexpr int kGameScene = 1;
constexpr const char* kRequiredPrefabs[] = {"Prefabs/Player/Player", "Prefabs/MineralLayer",
                                            "Prefabs/Uis/UIJoystick"};

// Checks on the text itself, before CLI11 converts it: its own conversions
// wrap "-1" into a huge unsigned seed and let "nan" through a range.
CLI::Validator WholeNumber(uint64_t lo, uint64_t hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        uint64_t v = 0;
        const char* end = text.data() + text.size();
        auto [p, ec] = std::from_chars(text.data(), end, v);
        if (text.empty() || ec != std::errc() || p != end || v < lo || v > hi)
          return "'" + text.substr(0, 40) + "' is not a whole number from " + std::to_string(lo) +
                 " to " + std::to_string(hi);
        return {};
      },
      "INT in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

CLI::Validator FiniteIn(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        double v = 0;
        const char* end = text.data() + text.size();
        auto [p, ec] = std::from_chars(text.data(), end, v);
        if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v) || v < lo || v > hi)
          return "'" + text.substr(0, 40) + "' is not a number from " + std::to_string(lo) + " to " +
                 std::to_string(hi);
        return {};
      },
      "NUMBER in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

// Empty when the scene list has the scene.
std::string NoSuchScene(int index) {
  auto list = engine::Resources::LoadJson("Scenes/scenes.json");
  if (list && list->is_array() && index >= 0 && index < int(list->size()) &&
      (*list)[size_t(index)].is_string())
    return {};
  return "--scene " + std::to_string(index) + ": Scenes/scenes.json lists " +
         std::to_string(list && list->is_array() ? list->size() : 0) + " scenes, from 0";
}

// The assets without which the game cannot be played; each one missing or
// unreadable is named. The game scene is number 1, whatever the start scene.
std::string MissingAssets(int startScene) {
  auto list = engine::Resources::LoadJson("Scenes/scenes.json");
  if (!list || !list->is_array()) return "Scenes/scenes.json is missing or unreadable";
  std::string missing;
  auto need = [&](const std::string& path) {
    if (!engine::Resources::LoadJson(path + ".json")) missing += (missing.empty() ? "" : ", ") + path;
  };
  auto sceneAt = [&](int index) -> std::string {
    if (index < 0 || index >= int(list->size()) || !(*list)[size_t(index)].is_string()) return {};
    return (*list)[size_t(index)].get<std::string>();
  };
  need("Scenes/" + sceneAt(startScene));
  if (startScene != kGameScene) {
    if (sceneAt(kGameScene).empty()) return "Scenes/scenes.json lists no game scene";
    need("Scenes/" + sceneAt(kGameScene));
  }
  for (const char* path : kRequiredPrefabs) need(path);
  return missing.empty() ? std::string() : "missing or unreadable assets: " + missing;
}

const CLI::Validator NotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; }, "DIR");

// Set from a signal handler; the loop ends after the frame and saves.
volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int sig) { g_stopSignal = sig; }
}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"quarry: dig the pit, build the town.", "quarry"};
  cli.add_flag("--headless", o.headless, "Run without a window, GL or audio device");
  cli.add_option("--data-dir", o.dataDir,
                 "Save folder (default $XDG_DATA_HOME/quarry, else ~/.local/share/quarry)")
      ->check(NotEmpty);
  cli.add_option("--assets", o.assetsDir, "Asset root folder (default: found next to the program)");
  auto* seed = cli.add_option("--seed", o.seed, "Seed of the random generator")
                   ->check(WholeNumber(0, UINT64_MAX));
  cli.add_option("--dt", o.dt, "Fixed frame time in seconds (default: real time; 1/60 headless)")
      ->check(FiniteIn(0.0001, 1.0));
  cli.add_option("--script", o.scriptFile, "Input script to play");
  cli.add_flag("--script-from-first-frame", o.scriptFromFirstFrame,
               "Play the script from the first frame, not from the end of the loading screen");
  cli.add_option("--frames", o.frames, "Stop after this many frames")
      ->check(WholeNumber(0, kMaxFrames));
  cli.add_option("--screenshot", o.screenshot, "With a window: write the last frame as PNG");
  cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--scene", o.startScene, "Scene number to start with")
      ->check(WholeNumber(0, INT32_MAX));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  o.seedSet = seed->count() > 0;
  return std::nullopt;
}

int Run(const Options& o) {
  if (!o.assetsDir.empty()) engine::Resources::SetRoot(o.assetsDir);
  engine::Files::SetDataPath(engine::Resources::root());
  engine::Files::SetPersistentDataPath(o.dataDir.empty() ? engine::Files::DefaultPersistentDataPath()
                                                         : o.dataDir);
  if (!engine::Files::DirectoryExists(engine::Resources::FullPath("Scenes"))) {
    std::cerr << "quarry: no assets found at " << engine::Resources::root() << "\n";
    return 1;
  }
  if (const std::string bad = NoSuchScene(o.startScene); !bad.empty()) {
    std::cerr << "quarry: " << bad << "\n";
    return 2;
  }
  if (const std::string missing = MissingAssets(o.startScene); !missing.empty()) {
    std::cerr << "quarry: " << missing << " (under " << engine::Resources::root() << ")\n";
    return 1;
  }

  std::optional<ScriptRunner> runner;
  const float dt = o.dt > 0 ? o.dt : 1.0f / 60.0f;
  if (!o.scriptFile.empty()) {
    auto text = engine::Files::Exists(o.scriptFile)
                    ? engine::Files::ReadAllText(o.scriptFile, kMaxScriptBytes)
                    : std::nullopt;
    if (!text) {
      std::cerr << "quarry: " << o.scriptFile << ": cannot read the script file (at most "
                << kMaxScriptBytes << " bytes)\n";
      return 2;
    }
    std::string error;
    auto script = ParseScript(o.scriptFile, *text, error);
    if (!script) {
      std::cerr << "quarry: " << error << "\n";
      return 2;
    }
    runner.emplace(std::move(*script), dt);
  }

  std::unique_ptr<engine::Window> window;
  if (!o.headless) {
    engine::WindowOptions wo{o.width, o.height, "quarry"};
    wo.pauseWhenAway = !runner && o.frames < 0 && o.screenshot.empty();
    window = engine::CreateWindow(wo);
    if (!window) {
      std::cerr << "quarry: cannot open a window (use --headless)\n";
      return 1;
    }
  } else {
    engine::Screen::SetSize(o.width, o.height);
  }

  engine::Random::InitState(o.seedSet ? o.seed : 1);
  engine::Input::Reset();
  engine::World world;
  world.MakeCurrent();
  engine::StateDump::Register(0, "frame", [&world](engine::Json& out) {
    out["frame"] = world.time().frameCount;
    out["time"] = world.time().time;
    out["timeScale"] = world.time().timeScale;
  });
  world.LoadScene(o.startScene);

  // A terminal's Ctrl-C, a logout or a kill ends the run the way closing the
  // window does: after the frame, with a save.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnStopSignal);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frame = 0;
  int exitCode = 0;
  bool scriptDone = false;
  for (;;) {
    if (o.frames >= 0 && frame >= o.frames) break;
    if (engine::Application::quitRequested() || g_stopSignal) break;
    if (window && !window->PollEvents()) break;
    // Scripts drive the game, so by default they start once the loading screen
    // (scene 0) has handed over; a loading screen that never does is given 30 s.
    const bool loading = o.startScene == 0 && world.activeSceneIndex() <= 0 &&
                         !o.scriptFromFirstFrame && world.time().unscaledTime < 30.0;
    if (runner && !scriptDone && !loading) {
      if (!runner->Before(world)) {
        if (runner->failed()) {
          std::cerr << "quarry: " << runner->error() << "\n";
          exitCode = 2;
          break;
        }
        scriptDone = true;
        // Headless runs and screenshot runs end with their script; otherwise
        // the window stays open for play.
        if (o.headless || runner->quit() || !o.screenshot.empty()) break;
      }
    }
    // A paused application steps no frames: no game time passes, and a
    // window sleeps until something happens instead of spinning.
    if (world.applicationPaused()) {
      if (window) window->WaitForEvents(100);
      last = Clock::now();
      continue;
    }
    float frameTime = dt;
    if (window && o.dt <= 0) {
      auto now = Clock::now();
      frameTime = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine::Input::NewFrame();
    world.Step(frameTime);
    if (window) {
      window->Present();
      int fps = world.time().targetFrameRate;
      if (fps > 0 && o.dt <= 0) {
        auto budget = std::chrono::duration<double>(1.0 / fps);
        auto spent = Clock::now() - last;
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
      }
    }
    ++frame;
  }
  // Every way out saves first, as a pause does.
  engine::Application::BeginExit();
  world.BroadcastAppPause(true);
  if (window && !o.screenshot.empty() && !window->SaveScreenshot(o.screenshot)) {
    std::cerr << "quarry: could not write " << o.screenshot << "\n";
    exitCode = exitCode ? exitCode : 1;
  }
  return exitCode;
}

}  // namespace app
