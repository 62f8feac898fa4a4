#include "app/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>

#include "app/desktop.h"
#include "app/script.h"
#include "app/start_pacing.h"
#include "app/ui_boxes.h"
#include "autoplay/autoplay_bot.h"
#include "platform/application/application.h"
#include "platform/debug/state_dump.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/portable/float_chars.h"
#include "platform/profile/profile.h"
#include "platform/random/random.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/screen/screen.h"
#include "platform/time/time.h"
#include "platform/window/window.h"
#include "saves/game_cfg_mgr.h"
#include "screens/ui_in_it.h"
#include "screens/ui_initial_scene.h"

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
        auto [p, ec] = portable::FromChars(text.data(), end, v);
        if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v) || v < lo || v > hi)
          return "'" + text.substr(0, 40) + "' is not a number from " + std::to_string(lo) +
                 " to " + std::to_string(hi);
        return {};
      },
      "NUMBER in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

// A name from the game's data, cut for an error line as the script's are.
std::string Cut(const std::string& text) {
  return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// A frame time: a number or a fraction ("1/30"), rewritten as a decimal for
// CLI11. Above the per-frame cap of the engine (1/3 s) it would be cut down
// every frame without a word, so it is refused.
CLI::Validator FrameTime() {
  static constexpr double kLo = 0.0001, kHi = 1.0 / 3.0;
  return CLI::Validator(
      [](std::string& text) -> std::string {
        auto number = [](std::string_view t, double& v) {
          const char* end = t.data() + t.size();
          auto [p, ec] = portable::FromChars(t.data(), end, v);
          return !t.empty() && ec == std::errc() && p == end && std::isfinite(v);
        };
        double v = 0;
        const std::string_view t = text;
        const size_t slash = t.find('/');
        bool ok = false;
        if (slash == std::string_view::npos) {
          ok = number(t, v);
        } else {
          double num = 0, den = 0;
          ok = number(t.substr(0, slash), num) && number(t.substr(slash + 1), den) && den != 0;
          if (ok) v = num / den;
        }
        if (!ok || !std::isfinite(v))
          return "'" + text.substr(0, 40) + "' is not a number or a fraction such as 1/30";
        // A little slack so that "1/3" itself, as written, passes.
        if (v < kLo || v > kHi * (1 + 1e-6))
          return "'" + text.substr(0, 40) +
                 "' is outside 0.0001 to 1/3 s (the game caps every frame at 1/3 s)";
        // Every digit of the double, so CLI11 reads back the same value.
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%.17g", std::min(v, kHi));
        text.assign(buf, size_t(std::max(n, 0)));
        return {};
      },
      "SECONDS or FRACTION in [0.0001 - 1/3]");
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
// unreadable is named. The game scene is number 1, whatever the start scene,
// and needs the player, the mineral layer and the joystick.
std::string MissingAssets(int startScene) {
  auto list = engine::Resources::LoadJson("Scenes/scenes.json");
  if (!list || !list->is_array()) return "Scenes/scenes.json is missing or unreadable";
  std::string missing;
  auto need = [&](const std::string& path) {
    if (!engine::Resources::LoadJson(path + ".json"))
      missing += (missing.empty() ? "" : ", ") + Cut(path);
  };
  auto sceneAt = [&](int index) -> std::string {
    if (index < 0 || index >= int(list->size()) || !(*list)[size_t(index)].is_string()) return {};
    return (*list)[size_t(index)].get<std::string>();
  };
  need("Scenes/" + sceneAt(startScene));
  // A tree with no scene 1 is no game (a test scene, say): only its own
  // start scene is needed.
  if (!sceneAt(kGameScene).empty()) {
    if (startScene != kGameScene) need("Scenes/" + sceneAt(kGameScene));
    for (const char* path : kRequiredPrefabs) need(path);
  }
  return missing.empty() ? std::string() : "missing or unreadable assets: " + missing;
}

const CLI::Validator NotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; },
    "DIR");

// Two copies of the game on one save folder would each save over the
// other's game; the second one is turned away.
std::optional<int> LockSaveFolder() {
  const std::string& dir = engine::Files::persistentDataPath();
  switch (engine::Files::LockFolder(dir, "quarry.lock")) {
    case engine::Files::FolderLock::Held:
      return std::nullopt;
    case engine::Files::FolderLock::TakenByOther:
      std::cerr << "quarry: another copy of the game is running on the save folder " << dir
                << "; close it first, or start this one with another --data-dir\n";
      return 1;
    case engine::Files::FolderLock::Unavailable:
      break;
  }
  engine::LogLine("The save folder " + dir + " cannot be locked; saving may fail");
  return std::nullopt;
}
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
  cli.add_option("--dt", o.dt,
                 "Fixed frame time in seconds, or a fraction such as 1/30 (default: real time; "
                 "1/60 headless)")
      ->transform(FrameTime());
  cli.add_option("--script", o.scriptFile, "Input script to play");
  cli.add_flag("--script-from-first-frame", o.scriptFromFirstFrame,
               "Play the script from the first frame, not from the end of the loading screen");
  cli.add_option("--frames", o.frames, "Stop after this many frames")
      ->check(WholeNumber(0, kMaxFrames));
  cli.add_option("--screenshot", o.screenshot, "With a window: write the last frame as PNG");
  cli.add_flag("--draw-last", o.drawLast,
               "With a script: step its frames unseen but for the last few "
               "before its end and its shots (quick screenshots)");
  cli.add_option("--ui-boxes", o.uiBoxes,
                 "Write where the last frame's texts and buttons are on the screen (JSON)");
  cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--profile", o.profileFile,
                 "Time every frame phase, system and hook by component type; write a JSON summary");
  cli.add_option("--scene", o.startScene, "Scene number to start with")
      ->check(WholeNumber(0, INT32_MAX));
  cli.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 switches)");
  cli.set_version_flag("--version", VersionText(), "Print the name and version and exit");
  cli.add_flag("--dev-keys", o.devKeys,
               "Development keys: 1 clears the save, 2 adds money, 3 speeds up, 4 slows down");
  cli.add_flag("--autoplay", o.autoplay, "A bot plays the game through the player's own inputs");
  cli.add_flag("--autoplay-human", o.autoplayHuman,
               "With --autoplay: play as a person does (by what is on screen, with reaction time)");
  cli.add_option("--report", o.reportFile, "With --autoplay: write the balance report (JSON) here");
  cli.add_option("--game-time", o.gameSeconds, "Stop after this many seconds of game time")
      ->check(FiniteIn(0.0, 1.0e9));
  cli.add_option("--autoplay-worlds", o.autoplayWorlds,
                 "With --autoplay: stop once this many worlds are finished (0: play on)")
      ->check(WholeNumber(0, 1000));
  cli.add_option("--stop-grace", o.stopGrace,
                 "Seconds a run that is loading or waiting on the display has, after a stop "
                 "signal, to reach the end of its frame and save before it is ended unsaved")
      ->check(FiniteIn(0.1, 60.0));
  auto* clock =
      cli.add_option("--clock", o.clock,
                     "Wall clock at the start, in seconds since 1970 UTC; it then runs with the "
                     "game's real time (default: the system clock in a window played by hand; "
                     "no clock in headless, scripted or screenshot runs, so nothing is earned "
                     "while away there)")
          ->check(WholeNumber(0, 253402300799ull));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  o.seedSet = seed->count() > 0;
  o.clockSet = clock->count() > 0;
  if (o.autoplayHuman && !o.autoplay) {
    std::cerr << "quarry: --autoplay-human needs --autoplay\n";
    return 2;
  }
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

namespace {

// CPU time the calling thread has used, in nanoseconds; -1 where unknown.
int64_t MainThreadCpuNs() {
#if defined(__EMSCRIPTEN__) || !defined(CLOCK_THREAD_CPUTIME_ID)
  return -1;
#else
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return -1;
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
}

// The asset root, the two data folders, and the assets the game cannot do
// without. An exit code when the run cannot go on.
std::optional<int> SetUpFolders(const Options& o) {
  engine::Resources::SetRoot(FindAssetRoot(o.assetsDir));
  engine::Files::SetDataPath(engine::Resources::root());
  std::string folderWarning;
  engine::Files::SetPersistentDataPath(
      o.dataDir.empty() ? engine::Files::DefaultPersistentDataPath(&folderWarning) : o.dataDir);
  StartLogFile();
  if (!folderWarning.empty()) engine::LogWarning(folderWarning);
  if (const std::string why = engine::Files::FolderProblem(engine::Files::persistentDataPath());
      !why.empty())
    engine::LogWarning("cannot write the save folder " + engine::Files::persistentDataPath() +
                       " (" + why + "); the game plays on, but progress is not saved");
  if (!engine::Files::DirectoryExists(engine::Resources::FullPath("Scenes"))) {
    std::cerr << "quarry: no assets found at " << engine::Resources::root()
              << " (install the game, or point --assets or QUARRY_ASSETS at its assets folder)\n";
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
  return std::nullopt;
}

// The input script, read and parsed whole before anything starts.
std::optional<int> LoadScript(const Options& o, float dt, std::optional<ScriptRunner>& runner) {
  if (o.scriptFile.empty()) return std::nullopt;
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
  return std::nullopt;
}

// A window, or with --headless only the screen size.
std::optional<int> OpenDisplay(const Options& o, bool scripted,
                               std::unique_ptr<engine::Window>& window) {
  if (o.headless) {
    engine::Screen::SetSize(o.width, o.height);
    return std::nullopt;
  }
  engine::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.title = "Quarry";
  wo.fullscreen = o.fullscreen;
  wo.appId = AppId();
  wo.iconPath = engine::Resources::FullPath("Icons/quarry-64.png");
  wo.pauseWhenAway = !scripted && o.frames < 0 && o.screenshot.empty();
  wo.audioLater = true;  // after the game's first frame is on screen
  window = engine::CreateWindow(wo);
  if (!window) {
    std::cerr << "quarry: cannot open a window (use --headless)\n";
    return 1;
  }
  return std::nullopt;
}

// Runs that tests and scripts replay read no wall clock unless given one: the
// time away from a save would make their outcome depend on the day.
void SetUpWallClock(const Options& o, bool interactiveWindow) {
  if (o.clockSet)
    engine::Time::SetWallClock(static_cast<int64_t>(o.clock));
  else if (interactiveWindow)
    engine::Time::UseSystemWallClock();
  else
    engine::Time::ClearWallClock();
}

void StartWorld(const Options& o, engine::World& world) {
  UiInIt::devKeys = o.devKeys;
  engine::Random::InitState(o.seedSet ? o.seed : 1);
  engine::Input::Reset();
  world.MakeCurrent();
  engine::StateDump::Register(0, "frame", [&world](engine::Json& out) {
    out["frame"] = world.time().frameCount;
    out["time"] = world.time().time;
    out["timeScale"] = world.time().timeScale;
  });
  world.LoadScene(o.startScene);
  if (!o.profileFile.empty()) engine::profile::SetEnabled(true);
}

// The frame loop, one named step at a time.
class MainLoop {
 public:
  MainLoop(const Options& o, engine::World& world, engine::Window* window,
           std::optional<ScriptRunner>& runner)
      : o_(o),
        world_(world),
        window_(window),
        runner_(runner),
        dt_(o.dt > 0 ? o.dt : 1.0f / 60.0f) {
    if (runner_)
      runner_->SetShooter(
          [this](const std::string& name, std::string& error) { return Shoot(name, error); });
    if (o.autoplay) {
      autoplay::BotOptions bo;
      bo.gameSeconds = o.gameSeconds;
      bo.worlds = o.autoplayWorlds;
      bo.human = o.autoplayHuman;
      bot_.emplace(bo);
      bot_->report().meta = {{"seed", o.seedSet ? o.seed : 1},
                             {"dt", dt_},
                             {"worlds", o.autoplayWorlds},
                             {"mode", o.autoplayHuman ? "human" : "fast"}};
    }
  }

  // One frame; false at a way out.
  bool Tick() {
    if (ShouldStop()) return false;
    if (!FeedScript()) return false;
    if (!FeedBot()) return false;
    // A paused application steps no frames: no game time passes, and a
    // window sleeps until something happens instead of spinning.
    if (world_.applicationPaused()) {
      WaitWhilePaused();
      return true;
    }
    ChooseDrawing();
    frameStart_ = Clock::now();
    frameCpuStart_ = MainThreadCpuNs();
    StepFrame();
    PresentFrame();
    MarkStart();
    ++frame_;
    return true;
  }

  // After the last frame: the save, the screenshot, the files asked for;
  // returns the exit code.
  int Finish() {
    Leave();
    return exitCode_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // With --draw-last: the frames drawn at the script's end (the first one
  // drawn sets up what later ones reuse).
  static constexpr int kDrawnAtTheEnd = 2;

  // A script's shot: the frame just drawn and its boxes, as the end of a
  // screenshot run writes them, so one run can picture states that follow
  // each other. A headless run has boxes only.
  bool Shoot(const std::string& name, std::string& error) {
    if (window_ && !drawn_) {
      error = "the frame before it was not drawn";
      return false;
    }
    if (window_ && !window_->SaveScreenshot(name + ".png")) {
      error = "could not write " + name + ".png";
      return false;
    }
    if (!WriteUiBoxes(name + ".json")) {
      error = "could not write " + name + ".json";
      return false;
    }
    return true;
  }

  bool ShouldStop() {
    if (o_.frames >= 0 && frame_ >= o_.frames) return true;
    if (!bot_ && o_.gameSeconds > 0 && world_.time().time >= o_.gameSeconds) return true;
    if (engine::Application::quitRequested() || engine::Application::stopSignal()) return true;
    return window_ && !window_->PollEvents();
  }

  // This frame's script input; false when the run ends with the script.
  bool FeedScript() {
    if (!runner_ || scriptDone_) return true;
    if (Loading() || runner_->Before(world_)) return true;
    if (runner_->failed()) {
      std::cerr << "quarry: " << runner_->error() << "\n";
      exitCode_ = 2;
      return false;
    }
    scriptDone_ = true;
    // Headless runs and screenshot runs end with their script; otherwise the
    // window stays open for play.
    return !(o_.headless || runner_->quit() || !o_.screenshot.empty());
  }

  // This frame's bot input; false when the bot has played its budget.
  bool FeedBot() {
    if (!bot_ || Loading()) return true;
    return bot_->Before(world_);
  }

  // Scripts and the bot drive the game, so by default they start once the
  // loading screen (scene 0) has handed over; a loading screen that never
  // does is given 30 s.
  bool Loading() const {
    return o_.startScene == 0 && world_.activeSceneIndex() <= 0 && !o_.scriptFromFirstFrame &&
           world_.time().unscaledTime < 30.0;
  }

  void WaitWhilePaused() {
    if (window_) window_->WaitForEvents(100);
    last_ = Clock::now();  // the time away is no frame time
  }

  // Whether the coming frame is drawn: start-up frames are stepped unseen
  // but for a picture now and then.
  void ChooseDrawing() {
    if (!window_) return;
    stage_ = StageNow();
    drawn_ = pacing_.Draw(stage_, Clock::now(), o_.frames >= 0 && frame_ + 1 >= o_.frames);
    // The same frames in the same order; only the picture of the end is drawn.
    if (o_.drawLast && runner_ && !scriptDone_ && !runner_->NearItsEnd(kDrawnAtTheEnd))
      drawn_ = false;
    window_->SetFramesShown(drawn_);
  }

  StartPacing::Stage StageNow() {
    if (playing_) return StartPacing::Stage::Playing;
    const int scene = world_.activeSceneIndex();
    if (scene < 0) return StartPacing::Stage::NoScene;
    const auto* loader = scene == 0 ? world_.FindComponent<UIInitialScene>() : nullptr;
    if (loader && !loader->handedOver()) return StartPacing::Stage::Loading;
    playing_ = true;
    return StartPacing::Stage::Playing;
  }

  // The start's figures for the profile: the first picture on screen and
  // the end of the game scene's first frame.
  void MarkStart() {
    if (window_ && drawn_) pacing_.Shown(Clock::now());
    if (!markedPicture_ && window_ && drawn_) {
      markedPicture_ = true;
      engine::profile::Mark("firstPicture");
    }
    if (window_ && drawn_ && engine::profile::enabled()) {
      // What each drawn frame cost the renderer.
      const engine::Graphics::FrameStats& f = engine::Graphics::lastFrameStats();
      engine::profile::Figure("drawCalls", f.drawCalls);
      engine::profile::Figure("instances", f.instances);
      engine::profile::Figure("triangles", f.triangles);
      engine::profile::Figure("culled", f.culled);
    }
    if (!markedGame_ && world_.activeSceneIndex() == kGameScene) {
      markedGame_ = true;
      engine::profile::Mark("firstGameFrame");
    }
    if (window_ && stage_ == StartPacing::Stage::Playing) window_->OpenAudio();
  }

  void StepFrame() {
    float frameTime = dt_;
    if (window_ && o_.dt <= 0) {
      const auto now = Clock::now();
      frameTime = std::chrono::duration<float>(now - last_).count();
      last_ = now;
    }
    engine::Input::NewFrame();
    world_.Step(frameTime);
  }

  // Shows the frame and, in real time, keeps to the target frame rate.
  void PresentFrame() {
    if (!window_) return;
    window_->Present();
    FigureFrameCost();
    const int fps = world_.time().targetFrameRate;
    // A page's frames come at the display's pace already.
    if (fps > 0 && o_.dt <= 0 && StartPacing::Paced(stage_) && !engine::Application::kInBrowser) {
      const auto budget = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - last_;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }

  // What a drawn frame of play cost, before any pacing wait: its wall time up
  // to the shown picture, and the main thread's own CPU time in it (what the
  // thread did, not what it waited for; a software GL's vertex work counts,
  // its rasteriser threads do not).
  void FigureFrameCost() {
    if (!drawn_ || stage_ != StartPacing::Stage::Playing || !engine::profile::enabled()) return;
    const auto wall =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - frameStart_);
    engine::profile::Figure("frameUs", wall.count());
    if (frameCpuStart_ >= 0) {
      const int64_t cpu = MainThreadCpuNs();
      if (cpu >= 0) engine::profile::Figure("mainThreadUs", (cpu - frameCpuStart_) / 1000);
    }
  }

  // Every way out saves first, as a pause does; then the screenshot.
  void Leave() {
    engine::Application::BeginExit();
    if (bot_) WriteReport();
    world_.BroadcastAppPause(true);
    if (!o_.uiBoxes.empty() && !WriteUiBoxes(o_.uiBoxes)) {
      std::cerr << "quarry: could not write " << o_.uiBoxes << "\n";
      exitCode_ = exitCode_ ? exitCode_ : 1;
    }
    if (window_ && !o_.screenshot.empty() && !window_->SaveScreenshot(o_.screenshot)) {
      std::cerr << "quarry: could not write " << o_.screenshot << "\n";
      exitCode_ = exitCode_ ? exitCode_ : 1;
    }
    if (!o_.profileFile.empty() && !engine::profile::WriteSummary(o_.profileFile)) {
      std::cerr << "quarry: could not write " << o_.profileFile << "\n";
      exitCode_ = exitCode_ ? exitCode_ : 1;
    }
  }

  void WriteReport() {
    bot_->Stop(world_, "run ended");
    if (o_.reportFile.empty()) return;
    std::ofstream out(o_.reportFile, std::ios::binary | std::ios::trunc);
    out << bot_->report().ToJson().dump(1) << "\n";
    if (!out.flush()) {
      std::cerr << "quarry: could not write " << o_.reportFile << "\n";
      exitCode_ = exitCode_ ? exitCode_ : 1;
    }
  }

  const Options& o_;
  engine::World& world_;
  engine::Window* window_;
  std::optional<ScriptRunner>& runner_;
  const float dt_;
  Clock::time_point last_ = Clock::now();
  Clock::time_point frameStart_ = last_;
  int64_t frameCpuStart_ = -1;
  long frame_ = 0;
  int exitCode_ = 0;
  bool scriptDone_ = false;
  std::optional<autoplay::Bot> bot_;
  StartPacing pacing_;
  StartPacing::Stage stage_ = StartPacing::Stage::Playing;
  bool playing_ = false, drawn_ = true;
  bool markedPicture_ = false, markedGame_ = false;
};

}  // namespace

// The run's progress did not reach the disk: a script or a launcher must be
// able to tell.
static int LastSaveVerdict(const GameCfgMgr& saves, int code) {
  const auto state = saves.saveState();
  if (state == GameCfgMgr::SaveState::Failed || state == GameCfgMgr::SaveState::Off) {
    std::cerr << "quarry: the last save failed: " << saves.lastFailure() << "\n";
    if (code == 0) code = 1;
  }
  return code;
}

// Everything a run uses, in one place: in a browser the page's frames go on
// using it after Run has returned.
struct Game {
  Options options;
  std::optional<ScriptRunner> runner;
  std::unique_ptr<engine::Window> window;
  engine::World world;
  std::optional<MainLoop> loop;
};

int Run(const Options& o) {
  engine::Application::CatchStopSignals(o.stopGrace);
  auto game = std::make_unique<Game>();
  game->options = o;
  if (auto code = SetUpFolders(o)) return *code;
  if (auto code = LockSaveFolder()) return *code;
  const float dt = o.dt > 0 ? o.dt : 1.0f / 60.0f;
  if (auto code = LoadScript(o, dt, game->runner)) return *code;
  if (auto code = OpenDisplay(o, game->runner.has_value(), game->window)) return *code;
  SetUpWallClock(o, game->window && !game->runner && !o.autoplay && o.frames < 0 &&
                        o.screenshot.empty() && o.gameSeconds <= 0);
  StartWorld(o, game->world);
  // A player's run (a window in real time) writes its routine saves off the
  // frame; scripted and fixed-step runs, and a page (no threads), keep every
  // save in its frame.
  GameCfgMgr::Instance().SetWritesInBackground(game->window && o.dt <= 0 &&
                                               !engine::Application::kInBrowser);
  Game* g = game.get();
  g->loop.emplace(g->options, g->world, g->window.get(), g->runner);
  const bool pageFrames = engine::Application::kInBrowser && g->window;
  if (pageFrames) game.release();  // the page's frames own it from here on
  return engine::Application::RunFrames([g] { return g->loop->Tick(); },
                                        [g] {
                                          int code = g->loop->Finish();
                                          GameCfgMgr& saves = GameCfgMgr::Instance();
                                          saves.SetWritesInBackground(false);
                                          return LastSaveVerdict(saves, code);
                                        },
                                        pageFrames);
}

}  // namespace app
