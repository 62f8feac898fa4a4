// The save files: reads both once, on first use, keeps them in memory and
// writes one back when asked. Files live in the persistent data folder.
//
// The game save is guarded three ways. A file that exists but cannot be read
// or parsed is renamed aside (never deleted or overwritten). Beside the save
// lies a last-known-good copy, refreshed only after a save that read back
// exactly as written; it stands in when the save is missing, unreadable, or
// has lost progress the copy still has. A copy that cannot be read is kept
// aside too, and a save that lacks a member is copied aside before the game
// goes on without it. And a save that must be kept aside cannot be replaced:
// when that fails, saving is off for the run. A save counts as made only
// when the file and its good copy are both written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "saves/game_cfg.h"

class GameCfgMgr : public Singleton<GameCfgMgr> {
 public:
  static const std::string gameFileName;    // "GameCfgMgr.txt"
  static const std::string volumeFileName;  // "VolumeCfgMgr.Drag.Cfg"
  // Beside the save: the last save that read back cleanly.
  static const std::string goodCopySuffix;  // ".good"
  // A save file larger than this is not one of ours; it is kept aside unread.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // The first use (Instance()) reads both files.
  void OnFirstUse() {
    GameLoad();
    VolumeLoad();
  }

  // The live list of saved games.
  std::vector<GameCfg>& GetAllGameCfg() { return cfgs; }
  void GameLoad();
  void VolumeLoad();
  // True once the file is on disk and reads back as written ("Saved" is
  // logged then, and only then). Waits for a background write first, so
  // saves land in the order they were made.
  bool GameSave();
  // The game's routine saves: with background writes on, the text is made
  // here and a thread of its own writes it, so the frame never waits on the
  // disk (a flushed write takes tens of milliseconds); the outcome reaches
  // saveState() and the log at a later CollectBackgroundSave. With them off
  // it is GameSave.
  void GameSaveSoon();
  // A window's run turns background writes on; turning them off waits for
  // the writer to finish what it holds.
  void SetWritesInBackground(bool on);
  bool writesInBackground() const { return writer_ != nullptr; }
  // Takes in the outcome of background writes that have finished (once a
  // frame); FinishBackgroundSave waits for the writer to be idle first.
  void CollectBackgroundSave();
  void FinishBackgroundSave();
  void VolumeSave();

  // No volume file was there to read (none yet, or an unreadable one kept
  // aside): start-up switches both on and writes the file.
  bool volumeStartsOver() const { return volumeStartsOver_; }
  bool MusicOn() const { return volumeCfg.MusicOn == 1; }
  bool EffectOn() const { return volumeCfg.EffectOn == 1; }
  // Store 1 or 0 and write the volume file at once.
  void SetMusicOn(bool on);
  void SetEffectOn(bool on);
  bool ShakeOn() const { return volumeCfg.ShakeOn == 1; }
  bool HapticsOn() const { return volumeCfg.HapticsOn == 1; }
  void SetShakeOn(bool on);
  void SetHapticsOn(bool on);

  static std::string GameFilePath();
  static std::string VolumeFilePath();
  static std::string GoodCopyPath();

  // How the last save went, for the notice on screen.
  enum class SaveState { None, Saved, Failed, Off };
  SaveState saveState() const { return saveState_; }
  // Counts every save attempt that did not write (failed or off).
  int failedSaves() const { return failedSaves_; }
  bool savingOff() const { return writeBlocked_; }
  // The save was missing, unreadable or poorer than its last good copy, and
  // the copy was read instead.
  bool restoredFromCopy() const { return restoredFromCopy_; }

  // Why the last save failed or was refused ("" when it was written).
  const std::string& lastFailure() const { return lastFailure_; }
  // What the player is told when the game starts: the save was damaged and
  // kept aside, the game went on from the last good copy, or saving is off
  // ("" when all is well).
  std::string StartNotice() const;

  // Copies the save text as it was read to a name of its own beside the save,
  // once per run (a loaded save had to be clamped to what the game can have,
  // or lacked a member). Returns that name; empty when there was no text, or
  // the copy could not be written (saving is then off, so the file on disk,
  // the only one left as it was, is not replaced).
  std::string KeepOriginalAside(const std::string& why);

  std::vector<GameCfg> cfgs;
  VolumeCfg volumeCfg;

  GameCfgMgr();
  ~GameCfgMgr();

 private:
  struct Writer;
  struct WriteOutcome;
  // Writes, reads back and refreshes the good copy; touches no member, so
  // the writer thread may run it.
  static WriteOutcome WriteVerified(const std::string& path, const std::string& goodPath,
                                    const std::string& text);
  void Report(const WriteOutcome& outcome);
  // With saving off for the run: counts the attempt as refused.
  bool RefusedWhileOff();
  void TurnSavingOff();

  std::unique_ptr<Writer> writer_;
  bool writeBlocked_ = false;  // an unreadable save could not be kept aside
  SaveState saveState_ = SaveState::None;
  int failedSaves_ = 0;
  std::string lastFailure_;
  std::string startNotice_;
  std::string loadedText_;  // the save text as read, for KeepOriginalAside
  std::string originalAside_;
  bool originalKept_ = false;
  bool restoredFromCopy_ = false;
  bool volumeStartsOver_ = false;
};
extern template class Singleton<GameCfgMgr>;
