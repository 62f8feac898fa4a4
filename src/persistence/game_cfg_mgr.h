// The save files: reads both once, on first use, keeps them in memory and
// writes one back when asked. Files live in the persistent data folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "persistence/game_cfg.h"

class GameCfgMgr : public Singleton<GameCfgMgr> {
 public:
  static const std::string gameFileName;    // "GameCfgMgr.txt"
  static const std::string volumeFileName;  // "VolumeCfgMgr.Drag.Cfg"

  // The first use (Instance()) reads both files.
  void OnFirstUse() {
    GameLoad();
    VolumeLoad();
  }

  // The live list of saved games.
  std::vector<GameCfg>& GetAllGameCfg() { return cfgs; }
  // A game save file that exists but is not a save of ours is renamed aside
  // (never deleted), so the next save cannot overwrite the only copy of the
  // player's progress, and the list starts empty.
  void GameLoad();
  void VolumeLoad();
  void GameSave();
  void VolumeSave();

  bool MusicOn() const { return volumeCfg.MusicOn == 1; }
  bool EffectOn() const { return volumeCfg.EffectOn == 1; }
  // Store 1 or 0 and write the volume file at once.
  void SetMusicOn(bool on);
  void SetEffectOn(bool on);

  static std::string GameFilePath();
  static std::string VolumeFilePath();

  std::vector<GameCfg> cfgs;
  VolumeCfg volumeCfg;

 private:
  bool writeBlocked_ = false;  // an unreadable save could not be kept aside
};
extern template class Singleton<GameCfgMgr>;
