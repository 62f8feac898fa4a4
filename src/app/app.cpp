#include "app/app.h"

#include <CLI/CLI.hpp>
#include <chrono>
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
// Set from a signal handler; the loop ends after the frame and saves.
volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int sig) { g_stopSignal = sig; }
}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"quarry: dig the pit, build the town.", "quarry"};
  cli.add_flag("--headless", o.headless, "Run without a window, GL or audio device");
  cli.add_option("--data-dir", o.dataDir,
                 "Save folder (default $XDG_DATA_HOME/quarry, else ~/.local/share/quarry)");
  cli.add_option("--assets", o.assetsDir, "Asset root folder (default: found next to the program)");
  auto* seed = cli.add_option("--seed", o.seed, "Seed of the random generator");
  cli.add_option("--dt", o.dt, "Fixed frame time in seconds (default: real time; 1/60 headless)")
      ->check(CLI::Range(0.0001f, 1.0f));
  cli.add_option("--script", o.scriptFile, "Input script to play");
  cli.add_flag("--script-from-first-frame", o.scriptFromFirstFrame,
               "Play the script from the first frame, not from the end of the loading screen");
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", o.screenshot, "With a window: write the last frame as PNG");
  cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--scene", o.startScene, "Scene number to start with")->check(CLI::NonNegativeNumber);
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

  std::optional<ScriptRunner> runner;
  const float dt = o.dt > 0 ? o.dt : 1.0f / 60.0f;
  if (!o.scriptFile.empty()) {
    auto text = engine::Files::Exists(o.scriptFile) ? engine::Files::ReadAllText(o.scriptFile)
                                                    : std::nullopt;
    if (!text) {
      std::cerr << "quarry: " << o.scriptFile << ": cannot read the script file\n";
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
