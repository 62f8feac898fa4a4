#include "persistence/game_cfg_mgr.h"

#include "persistence/file_utils.h"
#include "platform/files/files.h"
#include "platform/log/log.h"

const std::string GameCfgMgr::gameFileName = "GameCfgMgr.txt";
const std::string GameCfgMgr::volumeFileName = "VolumeCfgMgr.Drag.Cfg";

namespace {
// "<file>.unreadable", or with a number when that name is taken, so an older
// copy kept aside is never replaced either.
std::string AsideName(const std::string& path) {
  std::string name = path + ".unreadable";
  for (int i = 1; Utils::FileUtils::IsFileExist(name) && i < 1000; ++i)
    name = path + ".unreadable." + std::to_string(i);
  return name;
}
}  // namespace

template class Singleton<GameCfgMgr>;

std::string GameCfgMgr::GameFilePath() {
  return engine::Files::persistentDataPath() + "/" + gameFileName;
}

std::string GameCfgMgr::VolumeFilePath() {
  return engine::Files::persistentDataPath() + "/" + volumeFileName;
}

void GameCfgMgr::GameLoad() {
  const std::string path = GameFilePath();
  if (!Utils::FileUtils::IsFileExist(path)) {
    cfgs = {};
    return;
  }
  std::string text;
  if (Utils::FileUtils::ReadFromFile(path, text) != 1) return;
  if (auto read = SaveFormat::ReadGameCfgs(text)) {
    cfgs = std::move(*read);
    return;
  }
  cfgs = {};
  const std::string aside = AsideName(path);
  if (engine::Files::Rename(path, aside)) {
    engine::LogLine("The saved game could not be read; it was kept as " + aside +
                    " and the game starts without it");
  } else {
    // Nothing can be kept aside, so nothing may overwrite the file either.
    engine::LogLine("The saved game could not be read nor kept aside; saving is off for this run");
    writeBlocked_ = true;
  }
}

void GameCfgMgr::VolumeLoad() {
  const std::string path = VolumeFilePath();
  if (!Utils::FileUtils::IsFileExist(path)) {
    volumeCfg = VolumeCfg();
    return;
  }
  std::string text;
  if (Utils::FileUtils::ReadFromFile(path, text) != 1) return;
  if (auto read = SaveFormat::ReadVolumeCfg(text)) {
    volumeCfg = *read;
  } else {
    volumeCfg = VolumeCfg();
    engine::LogLine("The sound settings could not be read; both are off");
  }
}

void GameCfgMgr::GameSave() {
  if (writeBlocked_) return;
  Utils::FileUtils::WriteToFile(GameFilePath(), SaveFormat::WriteGameCfgs(cfgs));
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
