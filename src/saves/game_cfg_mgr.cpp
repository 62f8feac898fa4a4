#include "saves/game_cfg_mgr.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "saves/file_utils.h"

const std::string GameCfgMgr::gameFileName = "GameCfgMgr.txt";
const std::string GameCfgMgr::volumeFileName = "VolumeCfgMgr.Drag.Cfg";
const std::string GameCfgMgr::goodCopySuffix = ".good";

namespace {
// "<file><suffix>", or with a number when that name is taken, so an older
// copy kept aside is never replaced either.
std::string AsideName(const std::string& path, const std::string& suffix = ".unreadable") {
  std::string name = path + suffix;
  for (int i = 1; engine::Files::Exists(name) && i < 1000; ++i)
    name = path + suffix + "." + std::to_string(i);
  return name;
}

// The name without its folder, for the screen.
std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Read { Missing, Unreadable, Ok };

// Reads one file whole, within the size limit. A read error counts like text
// that does not parse: the file is there, so it must not be replaced.
Read ReadText(const std::string& path, std::string& text) {
  text.clear();
  if (!engine::Files::Exists(path)) return Read::Missing;
  auto read = engine::Files::ReadAllText(path, GameCfgMgr::kMaxFileBytes);
  if (!read) return Read::Unreadable;
  text = std::move(*read);
  return Read::Ok;
}

// Renames an unreadable file aside (to `*where`); false when it had to stay
// where it is.
bool KeepAside(const std::string& path, const std::string& what, std::string* where = nullptr) {
  const std::string aside = AsideName(path);
  if (engine::Files::Rename(path, aside)) {
    engine::LogLine(what + " could not be read; it was kept as " + aside);
    if (where) *where = aside;
    return true;
  }
  engine::LogLine(what + " could not be read nor kept aside");
  return false;
}
}  // namespace

template class Singleton<GameCfgMgr>;

// What one write came to; filled on whichever thread wrote.
struct GameCfgMgr::WriteOutcome {
  std::string path;
  bool written = false;
  bool readBack = false;     // the file read back exactly as written
  bool goodWritten = false;  // and the last good copy was refreshed
  std::string why;           // of a failure, as the file layer logged it
  bool ok() const { return written && readBack && goodWritten; }
};

// One thread that writes the texts it is handed, oldest first. A text that
// has not been started when a newer one comes is replaced by it: only the
// newest state of the game needs to reach the disk.
struct GameCfgMgr::Writer {
  struct Job {
    std::string path, goodPath, text;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Job> pending;
  bool busy = false;
  bool stopping = false;
  std::vector<WriteOutcome> finished;
  std::thread thread;

  Writer() : thread([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    thread.join();  // a pending text is still written
  }

  void Post(Job job) {
    {
      std::lock_guard lock(mutex);
      pending = std::move(job);
    }
    changed.notify_all();
  }

  void WaitIdle() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !pending && !busy; });
  }

  std::vector<WriteOutcome> TakeFinished() {
    std::lock_guard lock(mutex);
    return std::exchange(finished, {});
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || pending; });
      if (!pending) return;
      Job job = std::move(*pending);
      pending.reset();
      busy = true;
      lock.unlock();
      WriteOutcome outcome = WriteVerified(job.path, job.goodPath, job.text);
      lock.lock();
      busy = false;
      finished.push_back(std::move(outcome));
      changed.notify_all();
    }
  }
};

GameCfgMgr::GameCfgMgr() = default;
GameCfgMgr::~GameCfgMgr() = default;

std::string GameCfgMgr::GameFilePath() {
  return engine::Files::persistentDataPath() + "/" + gameFileName;
}

std::string GameCfgMgr::VolumeFilePath() {
  return engine::Files::persistentDataPath() + "/" + volumeFileName;
}

std::string GameCfgMgr::GoodCopyPath() {
  return GameFilePath() + goodCopySuffix;
}

void GameCfgMgr::GameLoad() {
  const std::string path = GameFilePath();
  const std::string goodPath = GoodCopyPath();
  // Leftovers of writes that a crash cut short; the files they were meant
  // for are whole (old or new) thanks to the rename.
  engine::Files::RemoveStaleTemporaries(path);
  engine::Files::RemoveStaleTemporaries(goodPath);
  cfgs = {};

  std::string text;
  const Read mainRead = ReadText(path, text);
  std::optional<std::vector<GameCfg>> main;
  if (mainRead == Read::Ok) main = SaveFormat::ReadGameCfgs(text);
  const bool mainBroken = mainRead == Read::Unreadable || (mainRead == Read::Ok && !main);
  const std::vector<std::string> missing =
      main ? SaveFormat::MissingMembers(text) : std::vector<std::string>{};

  std::string goodText;
  const Read goodRead = ReadText(goodPath, goodText);
  std::optional<std::vector<GameCfg>> good;
  if (goodRead == Read::Ok) good = SaveFormat::ReadGameCfgs(goodText);
  const bool goodBroken = goodRead == Read::Unreadable || (goodRead == Read::Ok && !good);
  std::string goodAside;
  // The next save would replace it, and it may be the only whole copy left.
  if (goodBroken && !KeepAside(goodPath, "The last good copy of the save", &goodAside))
    TurnSavingOff();

  // A member name damaged on disk reads as a member left out: that progress
  // would silently start over, so a complete copy is the better source.
  const bool lost = main && good && !good->empty() &&
                    (main->empty() || SaveFormat::LosesProgress(main->front(), good->front()) ||
                     (!missing.empty() && SaveFormat::HasEveryMember(goodText)));
  if (main && !lost) {
    cfgs = std::move(*main);
    loadedText_ = std::move(text);
    if (!missing.empty()) {
      std::string names;
      for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
      engine::LogLine("The saved game lacks " + names + "; that part starts over");
      const std::string aside = KeepOriginalAside("lacks " + names);
      if (!aside.empty())
        startNotice_ = "Part of your save could not be read; it was kept as " + FileName(aside);
    }
    if (goodBroken && startNotice_.empty() && !goodAside.empty())
      startNotice_ = "The last good copy of your save could not be read; it was kept as " +
                     FileName(goodAside);
    return;
  }

  std::string mainAside;
  if (mainBroken && !KeepAside(path, "The saved game", &mainAside)) {
    // Nothing can be kept aside, so nothing may overwrite the file either.
    TurnSavingOff();
  }
  if (lost) {
    const std::string aside = AsideName(path, ".lost");
    if (engine::Files::Rename(path, aside)) {
      engine::LogLine(
          "The saved game has lost progress that its last good copy has; it was kept as " + aside);
    } else {
      engine::LogLine("The saved game has lost progress and could not be kept aside");
      TurnSavingOff();
    }
  }
  if (good) {
    cfgs = std::move(*good);
    loadedText_ = std::move(goodText);
    restoredFromCopy_ = true;
    engine::LogLine("The game goes on from the last good copy of the save, " + goodPath);
  } else if (mainBroken || goodBroken) {
    engine::LogLine("The game starts without a saved game");
    const std::string& aside = mainBroken ? mainAside : goodAside;
    if (!aside.empty())
      startNotice_ = "Your save could not be read; it was kept as " + FileName(aside);
  }
}

void GameCfgMgr::TurnSavingOff() {
  if (!writeBlocked_) engine::LogLine("Saving is off for this run");
  writeBlocked_ = true;
}

std::string GameCfgMgr::StartNotice() const {
  if (writeBlocked_) return "Saving is off: the save file could not be read or moved aside";
  if (!startNotice_.empty()) return startNotice_;
  if (restoredFromCopy_) return "The save was damaged; the game goes on from its last good copy";
  return {};
}

void GameCfgMgr::VolumeLoad() {
  const std::string path = VolumeFilePath();
  engine::Files::RemoveStaleTemporaries(path);
  volumeCfg = VolumeCfg();
  std::string text;
  const Read r = ReadText(path, text);
  volumeStartsOver_ = r == Read::Missing;
  if (r == Read::Missing) return;
  if (r == Read::Ok)
    if (auto read = SaveFormat::ReadVolumeCfg(text)) {
      volumeCfg = *read;
      return;
    }
  // Kept aside, the file is gone and start-up treats the run as a first one;
  // left in place (it could not be moved), it must not be overwritten.
  volumeStartsOver_ = KeepAside(path, "The sound settings");
  engine::LogLine(volumeStartsOver_ ? "Sound starts as on a first run: music and sounds on"
                                    : "Both sound switches are off for this run");
}

GameCfgMgr::WriteOutcome GameCfgMgr::WriteVerified(const std::string& path,
                                                   const std::string& goodPath,
                                                   const std::string& text) {
  WriteOutcome o;
  o.path = path;
  o.written = Utils::FileUtils::WriteToFile(path, text) == 1;
  if (!o.written) {
    o.why = engine::Files::LastError();
    return o;
  }
  // What a later run will read: only a file that reads back as written may
  // become the last good copy.
  auto back = engine::Files::ReadAllText(path, GameCfgMgr::kMaxFileBytes);
  o.readBack = back && *back == text;
  if (!o.readBack) {
    o.why = "the save did not read back as written: " + path;
    return o;
  }
  // Without it, a later start that finds the save damaged has only an older
  // copy to go back to: the save as a whole has failed.
  o.goodWritten = engine::Files::WriteAllText(goodPath, text);
  if (!o.goodWritten) o.why = engine::Files::LastError();
  return o;
}

bool GameCfgMgr::RefusedWhileOff() {
  if (!writeBlocked_) return false;
  saveState_ = SaveState::Off;
  lastFailure_ = "saving was off for this run (a damaged save could not be moved aside)";
  ++failedSaves_;
  return true;
}

void GameCfgMgr::Report(const WriteOutcome& o) {
  if (o.written && !o.readBack) engine::LogLine("The save did not read back as written: " + o.path);
  if (o.readBack && !o.goodWritten)
    engine::LogLine("The last good copy of the save could not be written: " + o.why);
  if (!o.ok()) {
    saveState_ = SaveState::Failed;
    lastFailure_ = o.why.empty() ? "the save could not be written: " + o.path : o.why;
    ++failedSaves_;
    return;
  }
  saveState_ = SaveState::Saved;
  lastFailure_.clear();
  engine::LogLine("Saved");
}

bool GameCfgMgr::GameSave() {
  FinishBackgroundSave();
  if (RefusedWhileOff()) return false;
  const WriteOutcome o =
      WriteVerified(GameFilePath(), GoodCopyPath(), SaveFormat::WriteGameCfgs(cfgs));
  Report(o);
  return o.ok();
}

void GameCfgMgr::GameSaveSoon() {
  if (!writer_) {
    GameSave();
    return;
  }
  if (RefusedWhileOff()) return;
  writer_->Post({GameFilePath(), GoodCopyPath(), SaveFormat::WriteGameCfgs(cfgs)});
}

void GameCfgMgr::SetWritesInBackground(bool on) {
  if (on == (writer_ != nullptr)) return;
  if (on) {
    writer_ = std::make_unique<Writer>();
    return;
  }
  FinishBackgroundSave();
  writer_.reset();
}

void GameCfgMgr::CollectBackgroundSave() {
  if (!writer_) return;
  for (const WriteOutcome& o : writer_->TakeFinished()) Report(o);
}

void GameCfgMgr::FinishBackgroundSave() {
  if (!writer_) return;
  writer_->WaitIdle();
  CollectBackgroundSave();
}

void GameCfgMgr::VolumeSave() {
  Utils::FileUtils::WriteToFile(VolumeFilePath(), SaveFormat::WriteVolumeCfg(volumeCfg));
}

void GameCfgMgr::SetMusicOn(bool on) {
  volumeCfg.MusicOn = on ? 1 : 0;
  VolumeSave();
}

void GameCfgMgr::SetEffectOn(bool on) {
  volumeCfg.EffectOn = on ? 1 : 0;
  VolumeSave();
}

void GameCfgMgr::SetShakeOn(bool on) {
  volumeCfg.ShakeOn = on ? 1 : 0;
  VolumeSave();
}

void GameCfgMgr::SetHapticsOn(bool on) {
  volumeCfg.HapticsOn = on ? 1 : 0;
  VolumeSave();
}

std::string GameCfgMgr::KeepOriginalAside(const std::string& why) {
  if (originalKept_ || loadedText_.empty()) return originalAside_;
  originalKept_ = true;
  const std::string aside = AsideName(GameFilePath(), ".original");
  if (!engine::Files::WriteAllText(aside, loadedText_)) {
    // The file on disk is still the one read: it must not be replaced.
    engine::LogLine("The saved game " + why + ", and it could not be kept aside");
    TurnSavingOff();
    return {};
  }
  engine::LogLine("The saved game " + why + "; the file as it was is kept as " + aside);
  originalAside_ = aside;
  return aside;
}
