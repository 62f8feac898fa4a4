/*
 * Exercises clip decoding, loading by path, and playback state. WAV bytes built in memory go
 * through `AudioClip::Decode`, directly or by way of a temporary asset folder, while the shipped
 * sounds are loaded and measured for length and level. The source tests run with no device open,
 * so stepping the test world's frames is what moves playback on. The last test opens a device,
 * after its sounds have started, and counts mixer channels. Resource root, cache, audible record
 * and device are shared by the whole process, so tests that change them put them back.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio.h"
#include "support/test_world.h"

namespace {

using namespace engine;

// A mono 16-bit WAV of `seconds` at `rate`.
std::vector<uint8_t> Wav(float seconds, int rate = 8000, int channels = 1) {
  // Half a second of stereo at 8000 gives 4000 frames, 16000 data bytes and a 16044-byte file. The
  // zero fill makes every sample silence, so only the header needs writing.
  uint32_t frames = uint32_t(seconds * float(rate));
  uint32_t data = frames * uint32_t(channels) * 2;
  std::vector<uint8_t> out(44 + data, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  std::memcpy(&out[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 + data - 8.
  put32(4, 36 + data);
  std::memcpy(&out[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, uint16_t(channels));
  put32(24, uint32_t(rate));
  // Bytes per second, then bytes per frame: 32000 and 4 for 16-bit stereo at 8000.
  put32(28, uint32_t(rate * channels * 2));
  put16(32, uint16_t(channels * 2));
  put16(34, 16);
  std::memcpy(&out[36], "data", 4);
  put32(40, data);
  return out;
}

TEST(AudioClipTest, DecodesWavAndRefusesOtherBytes) {
  auto clip = AudioClip::Decode(Wav(0.5f, 8000, 2), "Dig");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "Dig");
  // Length counts frames, not samples: this stereo clip would come out as 1 s if the channels were
  // ignored.
  EXPECT_NEAR(clip->length(), 0.5f, 1e-3);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(AudioClip::Decode({'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o', '!', '!', '!'}),
            nullptr);
  EXPECT_EQ(AudioClip::Decode({}), nullptr);
  auto bad = Wav(0.5f);
  bad.resize(30);  // header cut short
  EXPECT_EQ(AudioClip::Decode(bad), nullptr);
}

TEST(AudioClipTest, LoadsByPathFromTheAssetRoot) {
  std::string previous = Resources::root();
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir =
      std::filesystem::temp_directory_path() / ("quarry_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Audio");
  auto bytes = Wav(0.25f);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load reads the file.
  std::ofstream(dir / "Audio" / "Coin.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Resources::ClearCache();
  Resources::SetRoot(dir.string());
  auto clip = Resources::Load<AudioClip>("Audio/Coin");
  EXPECT_NE(clip, nullptr);
  // A plain check rather than an ASSERT, which would return early and leave the root pointing at
  // the temporary folder.
  if (clip) {
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3);
  }
  EXPECT_EQ(Resources::Load<AudioClip>("Audio/Nothing"), nullptr);
  Resources::ClearCache();
  Resources::SetRoot(previous);
  std::filesystem::remove_all(dir);
}

TEST(AudioClipTest, PlaceholderSoundsLoad) {
  for (const char* name : {"Audio/Music", "Audio/Dig", "Audio/PickUp", "Audio/Coin",
                           "Audio/Delivery", "Audio/Payment", "Audio/Hire", "Audio/Click",
                           "Audio/Elevator", "Audio/Finish", "Audio/Refuse", "Audio/Full"}) {
    auto clip = Resources::Load<AudioClip>(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(clip->length(), 0.02f) << name;
  }
  EXPECT_GT(Resources::Load<AudioClip>("Audio/Music")->length(), 5.0f);
}

// Root mean square of at most `count` samples starting at `from`, cut off at the end of the data.
// An empty range gives 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& s, size_t from = 0, size_t count = SIZE_MAX) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < s.size() && n < count; ++i, ++n) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / n) : 0.0;
}

// The music plays over two minutes before it comes round again, and sits
// well under the effects: a listener hears the effects over it.
TEST(AudioClipTest, TheMusicRunsOverTwoMinutesWithoutRepeatingAndSitsUnderTheEffects) {
  auto music = Resources::Load<AudioClip>("Audio/Music");
  ASSERT_NE(music, nullptr);
  // The code below uses sample indices as time, which holds for one channel only.
  ASSERT_EQ(music->channels(), 1);
  EXPECT_GE(music->length(), 120.0f);
  // No stretch of 12 s (eight bars) comes back the same before 120 s: the
  // opening is compared with the music from every later tenth of a second.
  const auto& s = music->samples;
  const size_t rate = size_t(music->frequency());
  const size_t window = 12 * rate;
  const double opening = Rms(s, 0, window);
  ASSERT_GT(opening, 0.0);
  double closest = 1e9;
  // Starts one second in, since a stretch compared with itself would differ by nothing. The bound
  // keeps `at + i` inside the samples and the last window within 120 s.
  for (size_t at = rate; at + window <= std::min(s.size(), 120 * rate); at += rate / 10) {
    double diff = 0;
    // Every fourth sample is enough, and the mean below divides by window / 4 to match. The result
    // is relative to the opening's level: 0 for an exact repeat, 1 against silence.
    for (size_t i = 0; i < window; i += 4) diff += std::pow(double(s[i]) - s[at + i], 2);
    closest = std::min(closest, std::sqrt(diff / (window / 4)) / opening);
  }
  EXPECT_GT(closest, 0.5) << "a part of the first 12 s comes back within two minutes";

  const double musicLevel = Rms(s);
  for (const char* name :
       {"Audio/Dig", "Audio/PickUp", "Audio/Coin", "Audio/Delivery", "Audio/Payment", "Audio/Hire",
        "Audio/Elevator", "Audio/Finish", "Audio/Refuse", "Audio/Full", "Audio/Win"}) {
    auto clip = Resources::Load<AudioClip>(name);
    ASSERT_NE(clip, nullptr) << name;
    // 6 dB under: half the level.
    EXPECT_LT(musicLevel, 0.5 * Rms(clip->samples)) << name;
  }
}

// Without a device, playing state follows the clip's length on unscaled time.
struct SourceTest : ::testing::Test {
  // Each frame lasts 0.1 s.
  testing_support::TestWorld w{0.1f};
  AudioSource* src = nullptr;
  void SetUp() override {
    ASSERT_FALSE(Audio::deviceOpen());
    GameObject* go = w->CreateObject("Speaker");
    src = go->AddComponent<AudioSource>();
    src->playOnAwake = false;
    // 0.45 s falls between two frames, so rounding cannot decide the end: still playing after four
    // frames, over after five.
    src->clip = AudioClip::Silence(0.45f, 1000);
  }
};

TEST_F(SourceTest, PlayRunsForTheClipLengthThenStops) {
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  w.Frames(4);  // 0.4 s
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.4f, 1e-4);
  w.Frame();
  EXPECT_FALSE(src->isPlaying());
  // Time scale does not slow sound down.
  w->time().timeScale = 0;
  src->Play();
  w.Frames(5);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, LoopingNeverEndsUntilStopped) {
  src->loop = true;
  src->Play();
  // 2 s is more than four rounds of the clip, so the position must have wrapped to stay below its
  // length.
  w.Frames(20);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_LT(src->time(), 0.45f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, PauseHoldsThePosition) {
  src->Play();
  w.Frames(2);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  // A full second, longer than the clip: a position that ran on while paused would have reached
  // the end.
  w.Frames(10);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.2f, 1e-4);
  w.Frames(3);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, OneShotsPlayOverTheClipAndStopEndsAll) {
  auto blip = AudioClip::Silence(0.15f, 1000);
  src->PlayOneShot(blip);
  src->PlayOneShot(blip);
  EXPECT_TRUE(src->isPlaying());
  w.Frames(2);
  EXPECT_FALSE(src->isPlaying());

  src->Play();
  src->PlayOneShot(blip);
  w.Frame();
  src->PlayOneShot(blip);  // over the main clip and the first one-shot
  // The position is the main clip's; one-shots do not affect it.
  EXPECT_NEAR(src->time(), 0.1f, 1e-4);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  src->PlayOneShot(nullptr);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceTest, PlayWithoutAClipDoesNothing) {
  src->clip.reset();
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  src->SetVolume(3);
  EXPECT_FLOAT_EQ(src->volume, 1);
  src->SetVolume(-1);
  EXPECT_FLOAT_EQ(src->GetVolume(), 0);
}

TEST_F(SourceTest, PlayOnAwakeAndDisableAndDestroy) {
  GameObject* go = w->CreateObject("Music");
  // Inactive before the component is added, so clip and loop are set by the time activation
  // triggers the play on awake.
  go->SetActive(false);
  auto* music = go->AddComponent<AudioSource>();
  music->clip = AudioClip::Silence(5, 1000);
  music->loop = true;
  EXPECT_FALSE(music->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(music->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  go->SetActive(true);
  src->Play();
  w->Destroy(&src->gameObject());
  w.Frames(3);  // the system must not touch the destroyed source
  EXPECT_TRUE(music->isPlaying());
}

// What is reported as heard follows the volume and the mute switch at the
// moment a clip starts, and what plays now follows them as they change.
TEST_F(SourceTest, ReportsOnlyWhatCanBeHeard) {
  Audio::ResetAudibleStarts();
  src->clip->name = "Hum";
  src->loop = true;
  auto blip = AudioClip::Silence(0.15f, 1000);
  blip->name = "Blip";
  struct Case {
    float volume;
    bool mute;
    float scale;
    bool heard;
  };
  // After one audible case, each of volume, mute and one-shot scale silences the sound by itself.
  for (const Case& c : {Case{0.2f, false, 1.0f, true}, Case{0.0f, false, 1.0f, false},
                        Case{0.2f, true, 1.0f, false}, Case{0.2f, false, 0.0f, false}}) {
    Audio::ResetAudibleStarts();
    src->SetVolume(c.volume);
    src->mute = c.mute;
    src->PlayOneShot(blip, c.scale);
    EXPECT_EQ(Audio::AudibleStarts().count("Blip"), c.heard ? 1u : 0u) << c.volume << c.mute;
    // Ends the blip so that it cannot show up in the next case or in `AudibleNow` below.
    src->Stop();
  }
  // Music started silent becomes audible when its volume comes up.
  src->mute = false;
  src->SetVolume(0);
  src->Play();
  EXPECT_TRUE(Audio::AudibleNow().empty());
  src->SetVolume(0.2f);
  EXPECT_EQ(Audio::AudibleNow(), std::vector<std::string>{"Hum"});
  src->Pause();
  EXPECT_TRUE(Audio::AudibleNow().empty());
  Audio::ResetAudibleStarts();
}

}  // namespace

namespace {

// The window opens the device after the game's first frame: music started
// before that must sound once the device is there, one-shots need not.
TEST(AudioDeviceTest, ALoopPlayingBeforeTheDeviceOpensStartsSoundingWhenItDoes) {
  // The final 0 keeps a driver already chosen in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing_support::TestWorld w{0.1f};
  ASSERT_FALSE(Audio::deviceOpen());
  auto* music = w->CreateObject("Music")->AddComponent<AudioSource>();
  music->playOnAwake = false;
  music->loop = true;
  music->clip = AudioClip::Decode(Wav(2.0f, 8000), "Music");
  music->Play();
  auto* effect = w->CreateObject("Effect")->AddComponent<AudioSource>();
  effect->PlayOneShot(AudioClip::Decode(Wav(1.0f, 8000), "Dig"));
  // Only 0.2 s pass, so the 1 s effect has not run out: if it is silent below, that is because
  // opening the device did not start it.
  w.Frames(2);
  if (!Audio::OpenDevice()) GTEST_SKIP() << "no dummy audio driver";
  // Channel -1 makes SDL_mixer count all playing channels.
  EXPECT_EQ(Mix_Playing(-1), 1) << "the loop does not sound, or the old one-shot does";
  EXPECT_TRUE(music->isPlaying());
  music->Stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
  // The `SourceTest` fixture asserts that no device is open, so it must not stay open after this
  // test.
  Audio::CloseDevice();
}

}  // namespace
