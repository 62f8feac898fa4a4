/*
 * Runs the start, pause, game-over and win panels, which halt play in two separate ways. The
 * start, game-over and win panels clear gameSwitch as they start, while the pause menu sets the
 * time scale to 0 and its resuming buttons set it back to 1. Panels close through the UiManager.
 * Game over and win first swap the level through ReplaceLevel, which loads a template and puts the
 * player back at the start. The win panel also takes a summary of the finished world on opening,
 * before its button clears that world's figures.
 */
#include "screens/ui_panels.h"

#include <algorithm>
#include <any>

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/sound_clips.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "economy/structure_group.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "level/world_select.h"
#include "platform/application/application.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

QUARRY_COMPONENT(UIGameStart);
QUARRY_COMPONENT(UIMenu);
QUARRY_COMPONENT(UIGameOver);
QUARRY_COMPONENT(UIWinPanel);

namespace {

constexpr float kStartDelay = 0.1f;
constexpr float kPassEffectScale = 5.0f;
constexpr float kPassEffectDistance = 10.0f;
constexpr float kPopFrom = 0.6f;
constexpr float kPopSeconds = 0.35f;

void Close(engine::Component& panel) {
  UiManager::Instance().Move(&panel.gameObject());
}

// The save and load events carry no data, so the payload is an empty any.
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
  // Callers pass the number of the level to build, so NextLevelButton has to update nowLevel
  // before it calls this.
  ui.LevelLoad(worlds::TemplateName(levelNumber));
  // The level has been swapped by now; without a current world there is just no player to move.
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
  // While this is off, UiInIt::OnUpdate adds nothing to worldTime, so waiting on this panel
  // doesn't count as playing.
  GameManager::Instance().gameSwitch = false;
}

void UIGameStart::StartGameButton() {
  engine::Time::SetTimeScale(1.0f);
  // Runs after the panel has been told to close, so the callback captures nothing and goes through
  // the GameManager instead of `this`.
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
  // gameSwitch is left alone here: with a time scale of 0 the frame's deltaTime is 0, and
  // worldTime stands still all the same.
  engine::Time::SetTimeScale(0.0f);
}

void UIMenu::RetureGameButton() {
  engine::Time::SetTimeScale(1.0f);
  Close(*this);
}

void UIMenu::SaveGameButton() {
  // The same event that UiInIt's repeating timer sends, so a save from the menu takes the same
  // route as the periodic one.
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
  // nowLevel is unchanged, so the same world is built again from its template.
  ReplaceLevel(GameManager::Instance().state.nowLevel);
  Close(*this);
}

void UIGameOver::ExitGame() {
  engine::Application::Quit();
}

// -------------------------------------------------------------- win panel --

void UIWinPanel::Reflect(engine::TypeBuilder<UIWinPanel>& t) {
  t.Field("titleText", &UIWinPanel::titleText)
      .Field("timeText", &UIWinPanel::timeText)
      .Field("depthText", &UIWinPanel::depthText)
      .Field("structuresText", &UIWinPanel::structuresText)
      .Field("workersText", &UIWinPanel::workersText)
      .Field("earnedText", &UIWinPanel::earnedText)
      .Field("bonusText", &UIWinPanel::bonusText)
      .Field("nextLabel", &UIWinPanel::nextLabel);
  t.Method("NextLevelButton", &UIWinPanel::NextLevelButton);
  t.Method("ExitGame", &UIWinPanel::ExitGame);
}

// False when the loader refuses the panel.
bool UIWinPanel::Open() {
  return UiManager::Instance().Load("UIWinPanel", nullptr);
}

// Time and earnings are running totals kept in the game state; layers, workers and structures are
// counted afresh from the levels. It therefore has to be called while the finished world's levels
// are still in place, before ReplaceLevel. Structures count only when finished, and sell areas are
// left out. The sums saturate instead of overflowing.
WorldSummary WorldSummary::OfCurrentWorld() {
  const GameManager& gm = GameManager::Instance();
  WorldSummary s;
  s.seconds = gm.state.worldTime;
  s.earned = gm.state.worldEarned;
  if (LevelManager* manager = LevelManager::instance.get())
    for (const auto& l : manager->levels) {
      Level1* level = l.get();
      if (!level) continue;
      s.layers = SaturatingAdd(s.layers, level->curMineralLayerCount);
      s.workers = SaturatingAdd(s.workers, static_cast<int>(level->Workers().size()));
      if (StructureGroup* group = level->structureGroup.get())
        for (const StructureInfo& info : group->structures)
          if (Structure* st = info.structure.get(); st && st->isFinished && !st->isSellArea)
            s.structures = SaturatingAdd(s.structures, 1);
    }
  return s;
}

std::string WorldSummary::TimeText(double seconds) {
  // Converting a double that doesn't fit the integer type is undefined, so values outside the
  // range become 0. NaN fails both comparisons and ends up there too.
  const long long total = seconds > 0 && seconds < 1e12 ? static_cast<long long>(seconds) : 0;
  // For 3725 seconds: 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as "1:02:05". For 65
  // seconds the hours are dropped and the minutes aren't padded: "1:05".
  const long long h = total / 3600, m = total / 60 % 60, sec = total % 60;
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return h > 0 ? std::to_string(h) + ":" + two(m) + ":" + two(sec)
               : std::to_string(m) + ":" + two(sec);
}

void UIWinPanel::OnStart() {
  GameManager& gm = GameManager::Instance();
  // Loaded once and kept in the GameManager, so later win panels reuse the template.
  if (!gm.passEffect) gm.passEffect = engine::Resources::LoadTemplate(kPassEffectPath);
  // Cloned in its place: its bursts go off as it is created, from where it
  // stands then (cloned at the origin and moved after, they went off there).
  engine::Camera* camera = engine::Camera::main();
  // A point 10 units along the camera's own z axis, turned into world space; without a camera the
  // effect goes to the origin.
  const glm::vec3 at = camera
                           ? camera->transform().TransformPoint({0.0f, 0.0f, kPassEffectDistance})
                           : glm::vec3(0.0f);
  // Null without a template or a current world; the panel then opens without the effect.
  engine::GameObject* effect =
      gm.passEffect && engine::World::HasCurrent()
          ? engine::World::Current().Instantiate(gm.passEffect.get(), at, glm::quat(1, 0, 0, 0))
          : nullptr;
  if (effect) effect->transform().SetLocalScale(glm::vec3(kPassEffectScale));
  // Stops worldTime from growing before the summary below reads it.
  gm.gameSwitch = false;
  SoundClips::Play(kWinSound);
  // The window pops up from a little smaller.
  if (transform().childCount() > 0) {
    // The first child is taken to be the window; the panel's own transform keeps its scale.
    engine::Transform& window = *transform().GetChild(0);
    window.SetLocalScale(glm::vec3(kPopFrom));
    engine::Tween::LocalScale(window, glm::vec3(1.0f), kPopSeconds);
  }
  // Comes before the summary, so that the figures are read with no flight still under way.
  UIDisplay::SettleAllFlights();
  summary = WorldSummary::OfCurrentWorld();
  ShowSummary();
}

void UIWinPanel::OnUpdate() {
  // Flights that begin while the panel is open are settled as well. The summary isn't taken again,
  // so the texts keep the figures from the opening.
  UIDisplay::SettleAllFlights();
}

void UIWinPanel::ShowSummary() {
  const GameManager& gm = GameManager::Instance();
  const bool lastWorld = worlds::IsLast(gm.state.nowLevel);
  // Texts the template leaves unset are skipped, so a panel may show just some of the figures.
  auto set = [](const engine::Handle<engine::Text>& h, std::string text) {
    if (engine::Text* t = h.get()) t->SetText(std::move(text));
  };
  set(titleText, "WORLD " + std::to_string(gm.state.nowLevel) + " CLEAR!");
  set(timeText, WorldSummary::TimeText(summary.seconds));
  set(depthText, std::to_string(summary.layers) + " layers");
  set(structuresText, std::to_string(summary.structures));
  set(workersText, std::to_string(summary.workers));
  set(earnedText, std::to_string(summary.earned));
  set(bonusText, lastWorld ? "Next round: every income " +
                                 GameState::IncomeBonusText(SaturatingAdd(gm.state.round, 1))
                           : "Next: world " + std::to_string(worlds::Next(gm.state.nowLevel)));
  set(nextLabel, lastWorld ? "NEW ROUND" : "NEXT WORLD");
}

void UIWinPanel::NextLevelButton() {
  GameManager& gm = GameManager::Instance();
  // Tested while nowLevel is still the finished world, since the next lines move it on. Only
  // finishing the last world raises the round. The addition saturates before the cap is applied,
  // so it can't overflow.
  if (worlds::IsLast(gm.state.nowLevel))
    gm.state.round = std::min(SaturatingAdd(gm.state.round, 1), GameState::kMaxRound);
  gm.state.nowLevel = worlds::Next(gm.state.nowLevel);
  // Both totals belong to one world and start again from 0. The panel's texts aren't affected, as
  // they were set from the copy in `summary`.
  gm.state.worldTime = 0.0;
  gm.state.worldEarned = 0;
  ReplaceLevel(gm.state.nowLevel);
  // The panel stopped the game; the next world is played at once.
  gm.gameSwitch = true;
  Close(*this);
}

void UIWinPanel::ExitGame() {
  engine::Application::Quit();
}
