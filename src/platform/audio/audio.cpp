/*
 * Plays sounds through SDL_mixer while keeping its own clock for them, so playback can be followed
 * and counted even when no device is open. Files are decoded to 16-bit samples in an AudioClip,
 * and ChunkOf turns these into a mixer chunk when a sound first starts on an open device. An
 * AudioSource holds one main voice and a list of one-shots; starting either registers the source
 * with AudioSystem, which moves voice positions at the end of each frame and drops the source once
 * nothing is left. Dev() holds the shared open flag, application pause and start counts.
 */
#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/log/log.h"

namespace engine {

struct ClipAccess {
  // Call it after the samples are in place, since the length comes from their count: 88200 samples
  // in 2 channels at 44100 Hz make 1 s. The lower limits of 1 keep both divisions from dividing by
  // zero.
  static void Set(AudioClip& c, int frequency, int channels) {
    c.frequency_ = std::max(frequency, 1);
    c.channels_ = std::clamp(channels, 1, 8);
    c.length_ = float(c.samples.size() / size_t(c.channels_)) / float(c.frequency_);
  }
};

namespace {

struct Device {
  std::map<std::string, int> audibleStarts;
  bool open = false;
  // Set by a failed OpenDevice and never cleared, so a failed probe is not repeated.
  bool triedAndFailed = false;
  bool appPaused = false;
};
Device& Dev() {
  static Device d;
  return d;
}

// A RIFF/WAVE image of 16-bit samples, which the mixer converts to the
// device's format and then owns.
std::vector<uint8_t> WavImage(const AudioClip& c) {
  // A 44-byte header and 2 bytes per sample, so 3 samples give 50 bytes, with 42 in the RIFF size
  // and 6 in the data size. Needs at least one sample, which ChunkOf checks.
  std::vector<uint8_t> out(44 + c.samples.size() * 2);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  std::memcpy(&out[0], "RIFF", 4);
  put32(4, uint32_t(out.size() - 8));
  std::memcpy(&out[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, uint16_t(c.channels()));
  put32(24, uint32_t(c.frequency()));
  put32(28, uint32_t(c.frequency() * c.channels() * 2));
  put16(32, uint16_t(c.channels() * 2));
  put16(34, 16);
  std::memcpy(&out[36], "data", 4);
  put32(40, uint32_t(c.samples.size() * 2));
  std::memcpy(&out[44], c.samples.data(), c.samples.size() * 2);
  return out;
}

bool Audible(const AudioSource& s, float volumeScale) {
  return !s.mute && s.volume * volumeScale > 0.0f;
}

// Counts by clip name whether or not a device is open; muted or zero-volume starts are left out,
// and the count stops at INT32_MAX instead of overflowing.
void CountStart(const AudioSource& s, const AudioClip& clip, float volumeScale) {
  if (Audible(s, volumeScale)) {
    int& n = Dev().audibleStarts[clip.name];
    if (n < INT32_MAX) ++n;
  }
}

Mix_Chunk* ChunkOf(AudioClip& c) {
  if (!Dev().open || c.samples.empty()) return nullptr;
  if (!c.chunk) {
    auto wav = WavImage(c);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
    c.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c.chunk) LogLine("cannot prepare sound " + c.name + ": " + Mix_GetError());
  }
  return static_cast<Mix_Chunk*>(c.chunk);
}

std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, std::string name) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return nullptr;
  SDL_AudioSpec fmt;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &fmt, &buf, &len)) return nullptr;
  SDL_AudioCVT cvt;
  int channels = std::clamp(int(fmt.channels), 1, 8);
  if (SDL_BuildAudioCVT(&cvt, fmt.format, fmt.channels, fmt.freq, AUDIO_S16SYS, Uint8(channels),
                        fmt.freq) < 0) {
    SDL_FreeWAV(buf);
    return nullptr;
  }
  // The conversion works in place, so the buffer needs room for the grown result: 1000 bytes of
  // 8-bit sound become 2000 bytes of 16-bit sound.
  std::vector<uint8_t> work(size_t(len) * size_t(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = int(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return nullptr;
  size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(len);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->samples.resize(outBytes / 2);
  std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * 2);
  ClipAccess::Set(*clip, fmt.freq, channels);
  return clip;
}

std::shared_ptr<AudioClip> DecodeOgg(const std::vector<uint8_t>& bytes, std::string name) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &out);
  if (frames < 0 || !out || channels <= 0) {
    free(out);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  // The decoder counts frames per channel: 22050 stereo frames are 44100 samples.
  clip->samples.assign(out, out + size_t(frames) * size_t(channels));
  free(out);
  ClipAccess::Set(*clip, rate, channels);
  return clip;
}

}  // namespace

// ---------------------------------------------------------------- clips

AudioClip::~AudioClip() {
  if (chunk && Dev().open) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<uint8_t>& bytes, std::string name) {
  if (bytes.size() < 12 || bytes.size() > size_t(INT32_MAX)) return nullptr;
  if (std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes, std::move(name));
  if (std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(bytes, std::move(name));
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::Silence(float seconds, int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "silence";
  frequency = std::max(frequency, 1);
  clip->samples.assign(size_t(std::max(seconds, 0.0f) * float(frequency)), 0);
  ClipAccess::Set(*clip, frequency, 1);
  return clip;
}

// ---------------------------------------------------------------- the system

// Advances every source that has something playing, on unscaled time, and
// keeps mixer channels in step with it.
class AudioSystem : public FrameSystem {
 public:
  explicit AudioSystem(World& w) : world_(w) {}
  void OnEndFrame() override {
    // A paused application steps by zero, which holds every position while volume changes still
    // reach the mixer.
    float dt = Dev().appPaused ? 0.0f : world_.time().unscaledDeltaTime;
    for (size_t i = 0; i < active_.size();) {
      AudioSource* s = active_[i];
      Advance(*s, dt);
      if (!s->mainActive_ && s->oneShots_.empty()) {
        // The last source takes this slot and the index stays put, so that it is stepped in this
        // pass too.
        active_[i] = active_.back();
        active_.pop_back();
      } else {
        ++i;
      }
    }
  }
  // Goes by the voices' own state, so it answers without a device. A clip playing twice is listed
  // twice, and sorting hides the changing order of active_.
  std::vector<std::string> AudibleNow() const {
    std::vector<std::string> out;
    for (const AudioSource* s : active_) {
      if (s->paused_) continue;
      if (s->mainActive_ && s->main_.clip && Audible(*s, s->main_.volumeScale))
        out.push_back(s->main_.clip->name);
      for (const auto& v : s->oneShots_)
        if (v.clip && Audible(*s, v.volumeScale)) out.push_back(v.clip->name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void Add(AudioSource* s) {
    if (std::find(active_.begin(), active_.end(), s) == active_.end()) active_.push_back(s);
  }
  void Remove(AudioSource* s) {
    auto it = std::find(active_.begin(), active_.end(), s);
    if (it != active_.end()) {
      *it = active_.back();
      active_.pop_back();
    }
  }
  // The device opened after these began: loops (music, ambience) start
  // sounding now; one-shots that began before it stay silent.
  void StartLoops() {
    for (AudioSource* s : active_)
      if (s->mainActive_ && s->main_.loop && s->main_.channel < 0) Start(*s, s->main_);
  }
  // Resumes only what was audible before the application paused.
  void ResumeAudible() {
    for (AudioSource* s : active_) {
      // Mix_Pause(-1) stopped the channels of paused sources as well; skipping them here leaves
      // them for UnPause.
      if (!s->isPlaying()) continue;
      if (s->mainActive_ && s->main_.channel >= 0) Mix_Resume(s->main_.channel);
      for (auto& v : s->oneShots_)
        if (v.channel >= 0) Mix_Resume(v.channel);
    }
  }

  // The mixer gives a finished channel to a later sound, so the number alone may point at another
  // voice; comparing the chunk avoids stopping a different clip.
  static void Halt(AudioSource::Voice& v) {
    if (v.channel >= 0 && Dev().open && v.clip && Mix_GetChunk(v.channel) == v.clip->chunk)
      Mix_HaltChannel(v.channel);
    v.channel = -1;
  }
  static void ApplyVolume(const AudioSource& s, const AudioSource::Voice& v) {
    if (v.channel < 0 || !Dev().open) return;
    float vol = s.mute ? 0.0f : std::clamp(s.volume * v.volumeScale, 0.0f, 1.0f);
    Mix_Volume(v.channel, int(vol * MIX_MAX_VOLUME + 0.5f));
  }
  // Leaves the channel at -1 when there is no device, no samples or no free channel; the voice
  // then runs silently on its position alone. The volume is set at once because a channel keeps
  // the one of its last sound.
  static void Start(AudioSource& s, AudioSource::Voice& v) {
    v.channel = -1;
    if (!v.clip) return;
    if (Mix_Chunk* c = ChunkOf(*v.clip)) {
      v.channel = Mix_PlayChannel(-1, c, v.loop ? -1 : 0);
      ApplyVolume(s, v);
      if (v.channel >= 0 && (s.paused_ || Dev().appPaused)) Mix_Pause(v.channel);
    }
  }

 private:
  void Advance(AudioSource& s, float dt) {
    if (s.paused_) return;
    // Returns whether the voice goes on. A loop of 2 s at 1.9 s stepped by 0.3 s wraps to 0.2 s; a
    // clip of length 0 ends at its first step, even if it loops.
    auto step = [&](AudioSource::Voice& v) {
      v.position += dt;
      float len = v.clip ? v.clip->length() : 0.0f;
      ApplyVolume(s, v);
      if (v.loop && len > 0) {
        while (v.position >= len) v.position -= len;
        return true;
      }
      if (v.position >= len) {
        Halt(v);
        return false;
      }
      return true;
    };
    if (s.mainActive_ && !step(s.main_)) s.mainActive_ = false;
    for (size_t i = 0; i < s.oneShots_.size();) {
      if (step(s.oneShots_[i])) {
        ++i;
      } else {
        s.oneShots_.erase(s.oneShots_.begin() + long(i));
      }
    }
  }

  World& world_;
  std::vector<AudioSource*> active_;
};

// ---------------------------------------------------------------- sources

void AudioSource::Play() {
  // Must come before main_ is replaced, which would lose the channel number and leave the old
  // sound running. Without a clip, Play still silences the main voice here.
  AudioSystem::Halt(main_);
  mainActive_ = false;
  paused_ = false;
  if (!clip) return;
  main_ = Voice{clip, 0.0f, 1.0f, loop, -1};
  mainActive_ = true;
  CountStart(*this, *clip, 1.0f);
  AudioSystem::Start(*this, main_);
  gameObject().world().System<AudioSystem>().Add(this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  // Overlaps the main voice and other one-shots instead of replacing them; the scale has no upper
  // limit here, since ApplyVolume clamps the product.
  oneShots_.push_back(Voice{oneShot, 0.0f, std::max(volumeScale, 0.0f), false, -1});
  CountStart(*this, *oneShot, oneShots_.back().volumeScale);
  AudioSystem::Start(*this, oneShots_.back());
  gameObject().world().System<AudioSystem>().Add(this);
}

void AudioSource::Stop() {
  AudioSystem::Halt(main_);
  mainActive_ = false;
  for (auto& v : oneShots_) AudioSystem::Halt(v);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  // Set even without a device, because the flag is also what stops the positions.
  paused_ = true;
  if (!Audio::deviceOpen()) return;
  if (mainActive_ && main_.channel >= 0) Mix_Pause(main_.channel);
  for (auto& v : oneShots_)
    if (v.channel >= 0) Mix_Pause(v.channel);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // While the application is paused only the flag changes; ResumeAudible later restarts the
  // channels.
  if (!Audio::deviceOpen() || Dev().appPaused) return;
  if (mainActive_ && main_.channel >= 0) Mix_Resume(main_.channel);
  for (auto& v : oneShots_)
    if (v.channel >= 0) Mix_Resume(v.channel);
}

bool AudioSource::isPlaying() const {
  return !paused_ && (mainActive_ || !oneShots_.empty());
}

float AudioSource::time() const {
  return mainActive_ ? main_.position : 0.0f;
}

void AudioSource::SetVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  // The system holds plain pointers, so the source has to leave now and not at the end of the
  // frame.
  if (auto* sys = gameObject().world().FindSystem<AudioSystem>()) sys->Remove(this);
}

void AudioSource::OnDestroy() {
  Stop();
}

// ---------------------------------------------------------------- device

namespace Audio {

bool deviceOpen() {
  return Dev().open;
}

bool OpenDevice() {
  auto& d = Dev();
  if (d.open) return true;
  if (d.triedAndFailed) return false;
  // Probing a machine without sound hardware makes the system's audio
  // libraries print pages of errors; keep them out of our stderr and report
  // the one line that matters ourselves.
  int saved = dup(STDERR_FILENO);
  int devnull = open("/dev/null", O_WRONLY);
  if (saved >= 0 && devnull >= 0) dup2(devnull, STDERR_FILENO);
  bool ok =
      SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  // Put back before LogLine runs, so nothing printed after the probe is lost.
  if (saved >= 0 && devnull >= 0) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
  if (devnull >= 0) close(devnull);
  if (!ok) {
    LogLine(std::string("no audio device; sound is off (") + SDL_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.triedAndFailed = true;
    return false;
  }
  // With 32 sounds running, a further one gets no channel and stays silent, though its position
  // still runs.
  Mix_AllocateChannels(32);
  // Set before StartLoops, since ChunkOf makes no chunk while it is false.
  d.open = true;
  if (World::HasCurrent())
    if (auto* sys = World::Current().FindSystem<AudioSystem>()) sys->StartLoops();
  return true;
}

void CloseDevice() {
  auto& d = Dev();
  if (!d.open) return;
  Mix_HaltChannel(-1);
  // Chunks made for this device are freed with it; clips rebuild theirs.
  d.open = false;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SetApplicationPaused(bool paused) {
  auto& d = Dev();
  if (d.appPaused == paused) return;
  // Kept even without a device: OnEndFrame freezes positions by it and Start holds new channels.
  d.appPaused = paused;
  if (!d.open) return;
  if (paused) {
    Mix_Pause(-1);
    return;
  }
  if (!World::HasCurrent()) return;
  if (auto* sys = World::Current().FindSystem<AudioSystem>()) sys->ResumeAudible();
}

const std::map<std::string, int>& AudibleStarts() {
  return Dev().audibleStarts;
}

void ResetAudibleStarts() {
  Dev().audibleStarts.clear();
}

std::vector<std::string> AudibleNow() {
  if (!World::HasCurrent()) return {};
  auto* sys = World::Current().FindSystem<AudioSystem>();
  return sys ? sys->AudibleNow() : std::vector<std::string>{};
}

}  // namespace Audio

namespace {
// Exists for its initialiser, which registers the loader during static initialisation.
const bool kClipLoader = [] {
  Resources::RegisterLoader(
      typeid(AudioClip), [](const std::string& path) -> std::shared_ptr<void> {
        // Paths come without an extension and .wav wins over .ogg; a .wav that fails to decode
        // gives null without trying the .ogg.
        for (const char* ext : {".wav", ".ogg"}) {
          std::string file = path + ext;
          if (!Resources::Exists(file)) continue;
          std::ifstream in(Resources::FullPath(file), std::ios::binary);
          std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
          // The clip is named after the last path part: sfx/dig becomes dig, and this is the name
          // AudibleStarts counts under.
          auto slash = path.find_last_of('/');
          auto clip =
              AudioClip::Decode(bytes, slash == std::string::npos ? path : path.substr(slash + 1));
          if (!clip) LogLine("cannot decode sound " + file);
          return clip;
        }
        return nullptr;
      });
  return true;
}();
}  // namespace

QUARRY_COMPONENT(AudioSource);

}  // namespace engine
