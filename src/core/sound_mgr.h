// Sound: one source for background music (the one the UI root carries) and
// one for effects (added by Set). Volumes run from 0 to 1.
#pragma once

#include <memory>
#include <string>

#include "core/singleton.h"
#include "platform/audio/audio.h"
#include "platform/scene/scene.h"

class SoundMgr : public Singleton<SoundMgr> {
 public:
  // Binds the music source (once) and adds a new effect source to `effObj`,
  // or to the level root when it is empty; volumes follow the switches (the
  // saved settings, which the caller reads: sound knows no save).
  void Set(engine::GameObject* effObj, bool musicOn, bool effectOn);
  // False, and the music untouched, when there is no clip at `musPath`.
  bool PlayMusic(const std::string& musPath);
  // Plays the clip once over any effect still playing.
  bool PlayEffect(const std::string& musPath);
  void Pause();
  void Resume();
  bool IsPlayMusic() const;

  // The level of a source whose switch is on; a switch that is off silences
  // its source.
  static constexpr float kOnVolume = 0.2f;
  // Both volumes from the switches: kOnVolume when on, 0 when off.
  void ApplySwitches(bool musicOn, bool effectOn);

  float MusicVolume() const;
  void SetMusicVolume(float volume);
  float EffectVolume() const;
  void SetEffectVolume(float volume);

  engine::Handle<engine::AudioSource> bkg;
  engine::Handle<engine::AudioSource> effect;
};
extern template class Singleton<SoundMgr>;
