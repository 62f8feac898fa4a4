#include "persistence/game_cfg_mgr.h"

#include <optional>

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

bool GameCfgMgr::GameSave() {
  if (writeBlocked_) {
    saveState_ = SaveState::Off;
    ++failedSaves_;
    return false;
  }
  const std::string path = GameFilePath();
  const std::string text = SaveFormat::WriteGameCfgs(cfgs);
  bool ok = Utils::FileUtils::WriteToFile(path, text) == 1;
  if (ok) {
    // What a later run will read: only a file that reads back as written
    // may become the last good copy.
    auto back = engine::Files::ReadAllText(path, kMaxFileBytes);
    ok = back && *back == text;
    if (!ok) engine::LogLine("The save did not read back as written: " + path);
  }
  if (!ok) {
    saveState_ = SaveState::Failed;
    ++failedSaves_;
    return false;
  }
  engine::Files::WriteAllText(GoodCopyPath(), text);
  saveState_ = SaveState::Saved;
  engine::LogLine("Saved");
  return true;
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

void GameCfgMgr::KeepOriginalAside(const std::string& why) {
  if (originalKept_ || loadedText_.empty()) return;
  originalKept_ = true;
  const std::string aside = AsideName(GameFilePath(), ".original");
  if (engine::Files::WriteAllText(aside, loadedText_))
    engine::LogLine("The saved game " + why + "; the file as it was is kept as " + aside);
}
