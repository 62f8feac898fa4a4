#include "persistence/game_save.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

#include "characters/player.h"
#include "core/game_manager.h"
#include "core/hints.h"
#include "core/timer_mgr.h"
#include "economy/away_earnings.h"
#include "economy/carry_over.h"
#include "economy/passageway.h"
#include "economy/structure_group.h"
#include "economy/ui_slave_house.h"
#include "items/prop.h"
#include "items/prop_stack.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "level/world_select.h"
#include "persistence/away_income.h"
#include "persistence/save_bounds.h"
#include "platform/application/application.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "saves/game_cfg.h"
#include "saves/game_cfg_mgr.h"
#include "transport/elevator.h"

QUARRY_COMPONENT(GameSave);

namespace {

// Made on first use: the panel is handed from a static initialiser of another file.
GameSave::AwayOffer& AwayOfferSlot() {
  static GameSave::AwayOffer offer;
  return offer;
}

constexpr const char* kSaveLabel = "qsav";
constexpr float kSaveGap = 1.0f;
const glm::vec3 kPlayerStart{0.0f, 3.0f, 4.0f};

std::string GameTimeText() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(engine::Time::time()));
  return buf;
}

Level1* NextLevelOf(const Level1& level, bool activeOnly) {
  Passageway* pass = GameSave::PassagewayOf(level);
  engine::GameObject* next = pass ? pass->nextLevel.get() : nullptr;
  if (!next || (activeOnly && !next->activeSelf())) return nullptr;
  return next->GetComponent<Level1>();
}

void Vanish(engine::GameObject* obj) {
  if (!obj) return;
  obj->SetActive(false);
  engine::Destroy(obj);
}

}  // namespace

void GameSave::Reflect(engine::TypeBuilder<GameSave>& t) {
  t.Field("level", &GameSave::level).Field("player", &GameSave::player);
}

GameState& GameSave::State() {
  return state ? *state : GameManager::Instance().state;
}

Passageway* GameSave::PassagewayOf(const Level1& l) {
  engine::GameObject* obj = l.passageway.get();
  return obj ? obj->GetComponent<Passageway>() : nullptr;
}

Level1* GameSave::FirstLevel() {
  if (!level || !level->gameObject().activeInHierarchy()) {
    // The level template was replaced (the win panel moves on to the next
    // one, or the save is of another world than the scene's): follow the
    // level manager to the new first level.
    if (LevelManager* manager = LevelManager::instance.get())
      for (const auto& l : manager->levels)
        if (l) {
          level = l;
          break;
        }
  }
  return level.get();
}

std::vector<Level1*> GameSave::Chain() {
  std::vector<Level1*> out;
  std::unordered_set<const Level1*> seen;
  for (Level1* c = FirstLevel(); c && seen.insert(c).second; c = NextLevelOf(*c, false))
    out.push_back(c);
  return out;
}

// ------------------------------------------------------------------ hooks --

void GameSave::OnCreate() {
  EventManager& bus = EventManager::Instance();
  bus.AddListener(EEventType::LoadEvent, EventListener(this, &GameSave::LoadEvent));
  bus.AddListener(EEventType::SaveEvent, EventListener(this, &GameSave::SaveEvent));
  LoadEvent(nullptr);
  // Only at the start of a run: a load from the menu is no time away.
  OfferAwayEarnings();
}

void GameSave::OnDestroy() {
  EventManager& bus = EventManager::Instance();
  bus.DeleteListener(EEventType::LoadEvent, EventListener(this, &GameSave::LoadEvent));
  bus.DeleteListener(EEventType::SaveEvent, EventListener(this, &GameSave::SaveEvent));
}

void GameSave::OnAppPause(bool paused) {
  // Back from the background: the workers were away as long as the game was.
  if (!paused) {
    OfferAwayEarnings();
    return;
  }
  // The last notice before the application goes: a save a moment ago does
  // not make this one unnecessary.
  if (engine::Application::exiting()) saveSwitch = true;
  SaveEvent(nullptr);
}

// ------------------------------------------------------------------- save --

void GameSave::SaveEvent(const EventDate::Event* evt) {
  if (!saveSwitch) return;
  saveSwitch = false;
  TimerMgr::Instance().OneShot("LoadGame" + GameTimeText(), kSaveGap,
                               [self = engine::Handle<GameSave>(this)] {
                                 if (GameSave* b = self.get()) b->saveSwitch = true;
                               });

  GameCfg g;
  if (Level1* first = FirstLevel()) {
    g.levelsDate.Add(first->id, LevelSaveDate(*first));
    // Reached levels only: the walk stops at the first closed passageway. A
    // level id met twice (a chain that loops) ends it too.
    for (Level1* c = NextLevelOf(*first, true); c; c = NextLevelOf(*c, true))
      if (!g.levelsDate.Add(c->id, LevelSaveDate(*c))) break;
  }
  engine::GameObject* p = player.get();
  if (p)
    if (auto* character = p->GetComponent<Player>())
      g.playerGrade = character->curAttribute.CurGrade();
  if (p) g.playerPosition = p->transform().position();
  const GameState& state = State();
  // The wallet holds every coin delivered; those still flying to the counter
  // are only their picture.
  g.money = state.wallet.Balance();
  g.name = kSaveLabel;
  g.saveTime = engine::Time::LongTimeText();
  g.hintsShown = Hints::Shown();
  g.savedAt = engine::Time::WallSeconds();
  g.round = state.round;
  g.worldTime = state.worldTime;
  g.worldEarned = state.worldEarned;

  GameCfgMgr& mgr = GameCfgMgr::Instance();
  if (mgr.cfgs.empty()) mgr.cfgs.emplace_back();
  mgr.cfgs.front() = std::move(g);
  // A save asked for on the bus (the cycle, the menu) may be written in the
  // background; the last one before a pause or the exit is on disk at once.
  if (evt)
    mgr.GameSaveSoon();
  else
    mgr.GameSave();
}

// ------------------------------------------------------------------- load --

void GameSave::LoadEvent(const EventDate::Event* evt) {
  if (evt && evt->data.has_value()) return;
  Restore();
}

SaveBounds GameSave::Bounds() {
  SaveBounds b;
  b.maxWorkersPerLevel =
      std::max(UISlaveHouse::kSlotCount, GameManager::Instance().tuning.maxWorkerNumPerLevel);
  for (Level1* l : Chain()) b.levels[l->id].slaveHouseFullPrice = l->slaveHouseUnlockPrice;
  return b;
}

void GameSave::Restore() {
  GameState& state = State();
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  auto& cfgs = mgr.cfgs;
  engine::GameObject* p = player.get();
  Player* character = p ? p->GetComponent<Player>() : nullptr;
  // A ride under way would go on carrying the player from where the load puts him.
  if (character) ElevatorEndRide(*character);
  if (cfgs.empty()) {
    Hints::Shown() = 0;
    if (character) {
      character->Init(1, FirstLevel());
      RestorePlayerOwnAttributes(*character);
    }
    return;
  }
  // A save of another world than the one on show (a load after NEXT LEVEL,
  // before the next save) brings back the world it was made in.
  if (Level1* shown = FirstLevel()) {
    const int world = worlds::WorldOf(cfgs.front());
    if (worlds::WorldOfLevelId(shown->id) != world) {
      ClearLevels();  // the workers of the world on show are not its children
      if (worlds::ShowWorld(world)) level = LevelManager::FirstLevel();
    }
  }
  // The levels read the save list while they rebuild, so it is clamped in place.
  const std::vector<std::string> clamped = ClampToBounds(cfgs.front(), Bounds());
  if (!clamped.empty()) {
    for (const std::string& line : clamped)
      engine::LogLine("The saved game asks for too much: " + line);
    mgr.KeepOriginalAside("was clamped to what the game can have");
  }
  // What the player carries and the coins on their way belong to the game
  // being replaced.
  if (p) DropLoad(*p);
  UIDisplay::DropAllFlights();
  // A copy: rebuilding reads the save list, and nothing may change it under us.
  const GameCfg g = cfgs.front();
  Level1* first = FirstLevel();
  if (first) {
    ClearLevels();
    first->LevelInIt();
    Level1* c = first;
    for (size_t i = 1; c && i < g.levelsDate.size(); ++i) {
      Passageway* pass = PassagewayOf(*c);
      engine::GameObject* next = pass ? pass->nextLevel.get() : nullptr;
      if (!next) break;
      next->SetActive(true);
      c = next->GetComponent<Level1>();
    }
  }
  if (character) {
    character->Init(g.playerGrade, first);
    RestorePlayerOwnAttributes(*character);
  }
  if (p) p->transform().SetPosition(kPlayerStart);
  state.wallet.Reset(g.money);
  Hints::Shown() = g.hintsShown;
  state.round = std::clamp(g.round, 1, GameState::kMaxRound);
  state.worldTime = std::clamp(g.worldTime, 0.0, 1.0e9);
  state.worldEarned = std::max(g.worldEarned, 0);
}

void GameSave::OfferAwayEarnings() {
  auto& cfgs = GameCfgMgr::Instance().cfgs;
  if (cfgs.empty()) return;
  GameCfg& g = cfgs.front();
  const int64_t now = engine::Time::WallSeconds();
  const int64_t seconds = away::CountedSeconds(g.savedAt, now);
  const int earned = away::Earned(seconds, away::SavedIncomePerSecond(g, Chain()));
  if (earned <= 0) return;
  // The time is paid for: a second resume before the next save pays from now.
  g.savedAt = now;
  // Paid at once, so a save or a quit with the panel still up keeps it.
  State().Receive(earned);
  if (const AwayOffer& offer = AwayOfferSlot()) offer(earned, seconds);
}

void GameSave::SetAwayOffer(AwayOffer offer) {
  AwayOfferSlot() = std::move(offer);
}

// The player's own speed and capacity are set on its first frame only; a load
// later in the game must not leave it with a worker's values.
void GameSave::RestorePlayerOwnAttributes(Player& character) {
  if (!character.IsPlayer()) return;
  carry_over::ApplyMinerGrade(character.curAttribute);
}

void GameSave::DropLoad(engine::GameObject& character) {
  PropStack* stack = character.GetComponentInChildren<PropStack>(true);
  if (!stack) return;
  for (const auto& slot : stack->slots) {
    engine::GameObject* s = slot.get();
    if (!s) continue;
    const std::vector<engine::Transform*> items = s->transform().children();
    for (engine::Transform* item : items) Vanish(&item->gameObject());
  }
  if (auto* c = character.GetComponent<Player>()) c->curLoadCapacity = 0;
}

void GameSave::ClearLevels() {
  const std::vector<Level1*> chain = Chain();
  for (Level1* l : chain) {
    for (auto& worker : l->allSlave) Vanish(worker.get());
    l->allSlave.clear();

    std::string layerName = "MineralLayer(Clone)";
    if (engine::GameObject* tmpl = l->MineralLayer.get()) layerName = tmpl->name + "(Clone)";
    const std::vector<engine::Transform*> children = l->transform().children();
    for (engine::Transform* child : children) {
      engine::GameObject& obj = child->gameObject();
      const bool isLayer =
          obj.name == layerName || l->curMineralLayer == &obj || l->downMineralLayer == &obj;
      // Buried and loose items belong to the layers being replaced; items in
      // a backpack or on their way to a delivery are not children of the level.
      const Prop* item = obj.GetComponent<Prop>();
      const bool isLooseItem = item && item->propState != EPropState::InStack;
      if (isLayer || isLooseItem) Vanish(&obj);
    }
    l->curMineralLayer.reset();
    l->downMineralLayer.reset();
    // A level the save never reached starts at the surface; the saved ones
    // get their depth back from their rebuild.
    l->curMineralLayerCount = 0;
    // A level the save never reached starts its structures over; the saved
    // ones get their totals back from their rebuild.
    if (StructureGroup* group = l->structureGroup.get()) group->Init(0);
  }
  // The save decides again which passageways stand open and what they cost;
  // one it does not hold costs what it did at the start (a paid one would
  // otherwise open again for nothing).
  for (Level1* l : chain)
    if (Passageway* pass = PassagewayOf(*l)) pass->Reset();
}
