#include "persistence/game_cfg_mgr.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "persistence/file_utils.h"
#include "platform/files/files.h"
#include "platform/log/log.h"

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

// Renames an unreadable file aside; false when it had to stay where it is.
bool KeepAside(const std::string& path, const std::string& what) {
  const std::string aside = AsideName(path);
  if (engine::Files::Rename(path, aside)) {
    engine::LogLine(what + " could not be read; it was kept as " + aside);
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
  bool readBack = false;  // the file read back exactly as written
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

  std::string goodText;
  std::optional<std::vector<GameCfg>> good;
  if (ReadText(goodPath, goodText) == Read::Ok) good = SaveFormat::ReadGameCfgs(goodText);

  // A member name damaged on disk reads as a member left out: that progress
  // would silently start over, so a complete copy is the better source.
  const bool lost = main && good && !good->empty() &&
                    (main->empty() || SaveFormat::LosesProgress(main->front(), good->front()) ||
                     (!SaveFormat::HasEveryMember(text) && SaveFormat::HasEveryMember(goodText)));
  if (main && !lost) {
    cfgs = std::move(*main);
    loadedText_ = std::move(text);
    return;
  }

  if (mainBroken && !KeepAside(path, "The saved game")) {
    // Nothing can be kept aside, so nothing may overwrite the file either.
    engine::LogLine("Saving is off for this run");
    writeBlocked_ = true;
  }
  if (lost) {
    const std::string aside = AsideName(path, ".lost");
    if (engine::Files::Rename(path, aside)) {
      engine::LogLine(
          "The saved game has lost progress that its last good copy has; it was kept as " + aside);
    } else {
      engine::LogLine("The saved game has lost progress and could not be kept aside");
      writeBlocked_ = true;
    }
  }
  if (good) {
    cfgs = std::move(*good);
    loadedText_ = std::move(goodText);
    restoredFromCopy_ = true;
    engine::LogLine("The game goes on from the last good copy of the save, " + goodPath);
  } else if (mainBroken) {
    engine::LogLine("The game starts without a saved game");
  }
}

void GameCfgMgr::VolumeLoad() {
  const std::string path = VolumeFilePath();
  engine::Files::RemoveStaleTemporaries(path);
  volumeCfg = VolumeCfg();
  std::string text;
  const Read r = ReadText(path, text);
  if (r == Read::Missing) return;
  if (r == Read::Ok)
    if (auto read = SaveFormat::ReadVolumeCfg(text)) {
      volumeCfg = *read;
      return;
    }
  KeepAside(path, "The sound settings");
  engine::LogLine("Both sound switches are off");
}

GameCfgMgr::WriteOutcome GameCfgMgr::WriteVerified(const std::string& path,
                                                   const std::string& goodPath,
                                                   const std::string& text) {
  WriteOutcome o;
  o.path = path;
  o.written = Utils::FileUtils::WriteToFile(path, text) == 1;
  if (!o.written) return o;
  // What a later run will read: only a file that reads back as written may
  // become the last good copy.
  auto back = engine::Files::ReadAllText(path, GameCfgMgr::kMaxFileBytes);
  o.readBack = back && *back == text;
  if (o.readBack) engine::Files::WriteAllText(goodPath, text);
  return o;
}

bool GameCfgMgr::RefusedWhileOff() {
  if (!writeBlocked_) return false;
  saveState_ = SaveState::Off;
  ++failedSaves_;
  return true;
}

void GameCfgMgr::Report(const WriteOutcome& o) {
  if (o.written && !o.readBack) engine::LogLine("The save did not read back as written: " + o.path);
  if (!o.readBack) {
    saveState_ = SaveState::Failed;
    ++failedSaves_;
    return;
  }
  saveState_ = SaveState::Saved;
  engine::LogLine("Saved");
}

bool GameCfgMgr::GameSave() {
  FinishBackgroundSave();
  if (RefusedWhileOff()) return false;
  const WriteOutcome o =
      WriteVerified(GameFilePath(), GoodCopyPath(), SaveFormat::WriteGameCfgs(cfgs));
  Report(o);
  return o.readBack;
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

void GameCfgMgr::KeepOriginalAside(const std::string& why) {
  if (originalKept_ || loadedText_.empty()) return;
  originalKept_ = true;
  const std::string aside = AsideName(GameFilePath(), ".original");
  if (engine::Files::WriteAllText(aside, loadedText_))
    engine::LogLine("The saved game " + why + "; the file as it was is kept as " + aside);
}
