/*
 * Plays music and effects through two audio sources held by handles, and leaves out the step when
 * a source is missing. Set has to run once the UI manager has its roots, because the music source,
 * and by default the effect source, is reached through them.
 */
#include "core/sound_mgr.h"

#include "core/ui_manager.h"
#include "platform/resources/resources.h"

template class Singleton<SoundMgr>;

void SoundMgr::Set(engine::GameObject* effObj, bool musicOn, bool effectOn) {
  UiManager& ui = UiManager::Instance();
  // A music source already bound is kept; the root is searched only while the handle is empty.
  if (!bkg)
    if (engine::GameObject* root = ui.uisRoot.get())
      bkg = root->GetComponent<engine::AudioSource>();
  if (!effObj) effObj = ui.levelsRoot.get();
  effect = effObj ? effObj->AddComponent<engine::AudioSource>() : nullptr;
  // These starting levels differ from kOnVolume (0.2), which ApplySwitches later puts on both
  // sources.
  if (auto* b = bkg.get()) b->SetVolume(musicOn ? 0.5f : 0.0f);
  if (auto* e = effect.get()) e->SetVolume(effectOn ? 0.3f : 0.0f);
}

bool SoundMgr::PlayMusic(const std::string& musPath) {
  auto clip = engine::Resources::Load<engine::AudioClip>(musPath);
  if (!clip) return false;
  if (auto* b = bkg.get()) {
    b->Stop();
    b->clip = clip;
    b->Play();
  }
  // True means that the clip was found, even when no source was there to play it.
  return true;
}

bool SoundMgr::PlayEffect(const std::string& musPath) {
  auto clip = engine::Resources::Load<engine::AudioClip>(musPath);
  if (!clip) return false;
  if (auto* e = effect.get()) e->PlayOneShot(clip);
  return true;
}

void SoundMgr::ApplySwitches(bool musicOn, bool effectOn) {
  SetMusicVolume(musicOn ? kOnVolume : 0.0f);
  SetEffectVolume(effectOn ? kOnVolume : 0.0f);
}

void SoundMgr::Pause() {
  if (auto* b = bkg.get()) b->Pause();
}

void SoundMgr::Resume() {
  if (auto* b = bkg.get()) b->UnPause();
}

bool SoundMgr::IsPlayMusic() const {
  auto* b = bkg.get();
  return b && b->isPlaying();
}

float SoundMgr::MusicVolume() const {
  auto* b = bkg.get();
  return b ? b->GetVolume() : 0.0f;
}

void SoundMgr::SetMusicVolume(float volume) {
  if (auto* b = bkg.get()) b->SetVolume(volume);
}

float SoundMgr::EffectVolume() const {
  auto* e = effect.get();
  return e ? e->GetVolume() : 0.0f;
}

void SoundMgr::SetEffectVolume(float volume) {
  if (auto* e = effect.get()) e->SetVolume(volume);
}
