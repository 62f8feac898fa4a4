#include "app/app.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/script.h"
#include "autoplay/autoplay_bot.h"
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
  cli.add_flag("--autoplay", o.autoplay, "A bot plays the game through the player's own inputs");
  cli.add_option("--report", o.reportFile, "With --autoplay: write the balance report (JSON) here");
  cli.add_option("--game-time", o.gameSeconds, "Stop after this many seconds of game time")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--autoplay-worlds", o.autoplayWorlds,
                 "With --autoplay: stop once this many worlds are finished (0: play on)")
      ->check(CLI::NonNegativeNumber);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  o.seedSet = seed->count() > 0;
  if (!o.reportFile.empty() && !o.autoplay) {
    std::cerr << "quarry: --report needs --autoplay\n";
    return 2;
  }
  if (o.autoplay && !o.scriptFile.empty()) {
    std::cerr << "quarry: --autoplay and --script both want the joystick; choose one\n";
    return 2;
  }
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
    window = engine::CreateWindow(engine::WindowOptions{o.width, o.height, "quarry"});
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

  std::optional<autoplay::Bot> bot;
  if (o.autoplay) {
    autoplay::BotOptions bo;
    bo.gameSeconds = o.gameSeconds;
    bo.worlds = o.autoplayWorlds;
    bot.emplace(bo);
    bot->report().meta = {{"seed", o.seedSet ? o.seed : 1}, {"dt", dt}};
  }

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long frame = 0;
  int exitCode = 0;
  bool scriptDone = false;
  for (;;) {
    if (o.frames >= 0 && frame >= o.frames) break;
    if (!bot && o.gameSeconds > 0 && world.time().time >= o.gameSeconds) break;
    if (engine::Application::quitRequested()) break;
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
    if (bot && !loading && !bot->Before(world)) break;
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
  if (bot) {
    bot->Stop(world, "run ended");
    if (!o.reportFile.empty()) {
      std::ofstream out(o.reportFile, std::ios::binary | std::ios::trunc);
      out << bot->report().ToJson().dump(1) << "\n";
      if (!out.flush()) {
        std::cerr << "quarry: could not write " << o.reportFile << "\n";
        exitCode = exitCode ? exitCode : 1;
      }
    }
  }
  if (window && !o.screenshot.empty() && !window->SaveScreenshot(o.screenshot)) {
    std::cerr << "quarry: could not write " << o.screenshot << "\n";
    exitCode = exitCode ? exitCode : 1;
  }
  return exitCode;
}

}  // namespace app
