#include "screens/ui_panels.h"

#include <any>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "platform/application/application.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(UIGameStart);
QUARRY_COMPONENT(UIMenu);
QUARRY_COMPONENT(UIGameOver);
QUARRY_COMPONENT(UIWinPanel);

namespace screens {

std::string LevelName(int levelNumber) {
  return "Level" + std::to_string(levelNumber);
}

int NextLevelNumber(int levelNumber) {
  const int next = SaturatingAdd(levelNumber, 1);
  return next > kLevelCount ? 1 : next;
}

}  // namespace screens

namespace {

constexpr float kStartDelay = 0.1f;
constexpr float kPassEffectScale = 5.0f;
constexpr float kPassEffectDistance = 10.0f;

void Close(engine::Component& panel) {
  UiManager::Instance().Move(&panel.gameObject());
}

void Post(EEventType type) {
  EventManager::Instance().DispatchEvent({type, std::any{}});
}

// Where the miner starts a world: on the first mine's landing.
const glm::vec3 kWorldStart{0.0f, 0.0f, -3.0f};

// The current level gives way to the template of level `levelNumber`, and the
// miner starts it afresh.
void ReplaceLevel(int levelNumber) {
  UiManager& ui = UiManager::Instance();
  // Switched off at once: the world on its way out must not play on for the
  // rest of the frame (its finished passageway would ask for the win panel again).
  if (engine::GameObject* root = ui.levelsRoot.get(); root && root->transform().childCount() > 0)
    root->transform().GetChild(0)->gameObject().SetActive(false);
  ui.LevelMove();
  ui.LevelLoad(screens::LevelName(levelNumber));
  if (!engine::World::HasCurrent()) return;
  if (engine::GameObject* player = engine::World::Current().FindWithTag("Player"))
    player->transform().SetPosition(kWorldStart);
}

}  // namespace

// ------------------------------------------------------------ start panel --

void UIGameStart::Reflect(engine::TypeBuilder<UIGameStart>& t) {
  t.Method("StartGameButton", &UIGameStart::StartGameButton);
}

void UIGameStart::OnStart() {
  GameManager::Instance().gameSwitch = false;
}

void UIGameStart::StartGameButton() {
  engine::Time::SetTimeScale(1.0f);
  TimerMgr::Instance().OneShot("StartGame", kStartDelay,
                               [] { GameManager::Instance().gameSwitch = true; });
  Close(*this);
}

// ------------------------------------------------------------- pause menu --

void UIMenu::Reflect(engine::TypeBuilder<UIMenu>& t) {
  t.Method("RetureGameButton", &UIMenu::RetureGameButton);
  t.Method("SaveGameButton", &UIMenu::SaveGameButton);
  t.Method("LoadGameButton", &UIMenu::LoadGameButton);
  t.Method("ExitGame", &UIMenu::ExitGame);
}

void UIMenu::OnStart() {
  // Closed already (its button pressed in the frame it opened): stopping the
  // game now would leave it stopped with no menu to resume it.
  if (gameObject().destroyPending()) return;
  engine::Time::SetTimeScale(0.0f);
}

void UIMenu::RetureGameButton() {
  engine::Time::SetTimeScale(1.0f);
  Close(*this);
}

void UIMenu::SaveGameButton() {
  Post(EEventType::SaveEvent);
  engine::Time::SetTimeScale(1.0f);
  Close(*this);
}

void UIMenu::LoadGameButton() {
  Post(EEventType::LoadEvent);
  engine::Time::SetTimeScale(1.0f);
  Close(*this);
}

void UIMenu::ExitGame() {
  engine::Application::Quit();
}

// ---------------------------------------------------------- game-over panel --

void UIGameOver::Reflect(engine::TypeBuilder<UIGameOver>& t) {
  t.Method("ContinueGameButton", &UIGameOver::ContinueGameButton);
  t.Method("ExitGame", &UIGameOver::ExitGame);
}

void UIGameOver::OnStart() {
  GameManager::Instance().gameSwitch = false;
}

void UIGameOver::ContinueGameButton() {
  ReplaceLevel(GameManager::Instance().nowLevel);
  Close(*this);
}

void UIGameOver::ExitGame() {
  engine::Application::Quit();
}

// -------------------------------------------------------------- win panel --

void UIWinPanel::Reflect(engine::TypeBuilder<UIWinPanel>& t) {
  t.Method("NextLevelButton", &UIWinPanel::NextLevelButton);
  t.Method("ExitGame", &UIWinPanel::ExitGame);
}

void UIWinPanel::OnStart() {
  GameManager& gm = GameManager::Instance();
  if (!gm.passEffect) gm.passEffect = engine::Resources::LoadTemplate(kPassEffectPath);
  // Cloned in its place: its bursts go off as it is created, from where it
  // stands then (cloned at the origin and moved after, they went off there).
  engine::Camera* camera = engine::Camera::main();
  const glm::vec3 at = camera
                           ? camera->transform().TransformPoint({0.0f, 0.0f, kPassEffectDistance})
                           : glm::vec3(0.0f);
  engine::GameObject* effect =
      gm.passEffect && engine::World::HasCurrent()
          ? engine::World::Current().Instantiate(gm.passEffect.get(), at, glm::quat(1, 0, 0, 0))
          : nullptr;
  if (effect) effect->transform().SetLocalScale(glm::vec3(kPassEffectScale));
  gm.gameSwitch = false;
}

void UIWinPanel::NextLevelButton() {
  GameManager& gm = GameManager::Instance();
  gm.nowLevel = screens::NextLevelNumber(gm.nowLevel);
  ReplaceLevel(gm.nowLevel);
  // The panel stopped the game; the next world is played at once.
  gm.gameSwitch = true;
  Close(*this);
}

void UIWinPanel::ExitGame() {
  engine::Application::Quit();
}
