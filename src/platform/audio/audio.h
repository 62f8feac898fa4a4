// Audio through SDL2_mixer: clips loaded by path and sources that play them.
//   Resources::Load<engine::AudioClip>("Audio/Coin") -> assets/Audio/Coin.wav (or .ogg)
// Without an audio device (headless, or none on the machine) everything runs
// silent and without errors: sources still track playing state by the clip's
// length, on unscaled time, so game logic behaves the same.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace engine {

class AudioClip {
 public:
  std::string name;
  float length() const { return length_; }  // seconds
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

  // Decodes WAV or Ogg Vorbis bytes; nullptr when they are neither.
  static std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes,
                                           std::string name = {});
  // A clip of `seconds` of silence (tests, placeholders).
  static std::shared_ptr<AudioClip> Silence(float seconds, int frequency = 22050);

  AudioClip() = default;
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Backend state: 16-bit interleaved samples, and the device chunk made from them.
  std::vector<int16_t> samples;
  void* chunk = nullptr;

 private:
  friend struct ClipAccess;
  float length_ = 0.0f;
  int frequency_ = 22050;
  int channels_ = 1;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  static void Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute);
    t.Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
  }

  // Starts `clip` from the beginning (restarts it when already playing).
  void Play();
  // Plays `oneShot` once over whatever this source is playing; Stop ends it too.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  void Stop();
  void Pause();
  void UnPause();
  // The main clip, or a one-shot, is audible (paused sources are not playing).
  bool isPlaying() const;
  float time() const;  // seconds into the main clip
  float GetVolume() const { return volume; }
  void SetVolume(float v);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    float position = 0.0f;  // seconds
    float volumeScale = 1.0f;
    bool loop = false;
    int channel = -1;  // mixer channel, -1 silent
  };
  Voice main_;
  bool mainActive_ = false;
  bool paused_ = false;
  std::vector<Voice> oneShots_;
  bool awoke_ = false;
};

namespace Audio {
// True once a real audio device is open.
bool deviceOpen();
// Opens the device (the window does it); false and silent when there is none.
// Looping clips already playing silently start sounding then.
bool OpenDevice();
void CloseDevice();
// Every source pauses while the application is paused.
void SetApplicationPaused(bool paused);

// What a listener would hear, kept with or without a device so headless runs
// can check it. A start counts when its source is unmuted with a volume above
// zero at that moment (the one-shot's scale included).
const std::map<std::string, int>& AudibleStarts();
void ResetAudibleStarts();
// Names of the clips playing now on unmuted sources with a volume above zero,
// sorted, one entry per voice.
std::vector<std::string> AudibleNow();
}  // namespace Audio

}  // namespace engine
