/*
 * Keeps two mineral layers ready, the current one and the one below, and moves the pit down a step
 * when the current one has no blocks left. A level is laid out either by LevelInIt, from a save,
 * or by OnStart when that has not happened and the save belongs to another world or does not
 * exist. From then on OnLateUpdate watches the current layer and calls MakeMineralLayerEvent.
 * Layers are created through AddLayer, which needs the template loaded and soilThickness set
 * first. Work for the folders above goes through the function pointers in `parts`.
 */
#include "level/level1.h"

#include <cstdlib>

#include "characters/camera_move.h"
#include "characters/player.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/ui_manager.h"
#include "items/rewards.h"
#include "level/fracture.h"
#include "level/mineral.h"
#include "level/pit_style.h"
#include "level/worker_spawn.h"
#include "level/world_select.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "saves/game_cfg_mgr.h"

namespace {

constexpr const char* kLayerTemplate = "Prefabs/MineralLayer";
constexpr const char* kActiveMineralTag = "ActiveMineral";
constexpr float kWorkerLoadHeight = 2.0f;

// Constant-initialised, so set before any registration runs.
MineParts parts;

// The pointer leads into the manager's own list, so use it at once and do not keep it across a
// change to that list.
const GameCfg* FirstSavedGame() {
  const auto& cfgs = GameCfgMgr::Instance().cfgs;
  return cfgs.empty() ? nullptr : &cfgs.front();
}

// The camera, a folder below, leans toward the pit it finds here.
const bool kPitFinderHanded = (CameraMove::SetPitFinder([](glm::vec3 at, glm::vec3* centre) {
                                 // Registration happens as a side effect of initialising the
                                 // constant; the comma expression then yields true. `centre` is
                                 // written only when a level is found.
                                 const Level1* l = LevelManager::NearestOpen(at);
                                 if (l) *centre = l->transform().position();
                                 return l != nullptr;
                               }),
                               true);

}  // namespace

engine::Handle<LevelManager> LevelManager::instance;

void Level1::SetParts(const MineParts& p) {
  // Replaces the whole set, so a pointer left null in `p` also clears one handed over earlier.
  parts = p;
}

void Level1::Reflect(engine::TypeBuilder<Level1>& t) {
  t.Field("id", &Level1::id)
      .Field("uiJoystick", &Level1::uiJoystick)
      .Field("curPlayer", &Level1::curPlayer)
      .Field("MineralLayer", &Level1::MineralLayer)
      .Field("downMineralLayer", &Level1::downMineralLayer)
      .Field("curMineralLayer", &Level1::curMineralLayer)
      .Field("allSlave", &Level1::allSlave)
      .Field("slaveHouse", &Level1::slaveHouse)
      .Field("ladder", &Level1::ladder)
      .Field("elevator", &Level1::elevator)
      .Field("passageway", &Level1::passageway)
      .Field("curMineralLayerCount", &Level1::curMineralLayerCount)
      .Field("structureGroup", &Level1::structureGroup)
      .Field("slaveHouseUnlockPrice", &Level1::slaveHouseUnlockPrice)
      .Field("workerPrice", &Level1::workerPrice)
      .Field("workerPriceRateIncreasement", &Level1::workerPriceRateIncreasement)
      .Field("upgradePrice", &Level1::upgradePrice)
      .Field("upgradePriceRateIncreasement", &Level1::upgradePriceRateIncreasement);
  t.Method("LevelInIt", &Level1::LevelInIt);
  t.Method("MakeMineralLayerEvent", &Level1::MakeMineralLayerEvent);
}

std::vector<engine::GameObject*> Level1::Workers() const {
  std::vector<engine::GameObject*> out;
  for (const auto& h : allSlave)
    if (engine::GameObject* w = h.get()) out.push_back(w);
  return out;
}

// ------------------------------------------------------------ creation --

void Level1::OnCreate() {
  // Read here, before any layer can be placed. It is a copy: a later change of the tuning value
  // does not move this level's layers.
  soilThickness = GameManager::Instance().tuning.soilThickness;
  CreateJoystick();
}

void Level1::CreateJoystick() {
  GameManager& gm = GameManager::Instance();
  // The switch lives in the GameManager, so levels created later see it off and make no second
  // joystick.
  if (!gm.uiJoystickSwitch) return;
  engine::GameObject* clone = engine::Instantiate(gm.uiJoystick.get());
  if (!clone) return;
  uiJoystick = clone;
  if (engine::GameObject* root = UiManager::Instance().uisRoot.get())
    clone->transform().SetParent(&root->transform(), true);
  if (auto* rect = clone->GetComponent<engine::RectTransform>()) rect->SetOffsetMax({0.0f, 0.0f});
  clone->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
  clone->transform().SetPosition(
      {float(engine::Screen::width() / 2), float(engine::Screen::height() / 2), 0.0f});
  // Cleared only after a clone exists; a failed Instantiate leaves the switch on for the next
  // level.
  gm.uiJoystickSwitch = false;
}

void Level1::OnDestroy() {
  for (const auto& h : allSlave)
    if (engine::GameObject* w = h.get()) gameObject().world().Destroy(w);
  allSlave.clear();
}

// --------------------------------------------------------- first frame --

void Level1::OnStart() {
  if (engine::GameObject* l = ladder.object.get()) l->SetActive(false);
  curPlayer = gameObject().world().FindWithTag("Player");
  // Workers walk the surface on agents; the surface never changes with the
  // depth, so one bake when the level starts serves it for good.
  engine::NavMesh::Bake(gameObject());
  // A LevelInIt before the first frame (a load, a passageway) has built it already.
  if (curMineralLayer) return;
  // The load or the passageway builds the levels of the world the save was
  // made in. A level of another world (entered from the win panel) is new.
  const GameCfg* saved = FirstSavedGame();
  if (saved && worlds::WorldOf(*saved) == worlds::WorldOfLevelId(id)) return;
  FreshLayout();
  // A world begun afresh: what the player brings from the last one goes into the miner.
  if (LevelManager::FirstLevel() == this)
    if (engine::GameObject* p = curPlayer.get(); p && parts.enterWorld) parts.enterWorld(*p);
}

void Level1::FreshLayout() {
  // The template has to be loaded before AddLayer clones it. With count 0 and t = 0.25 the layers
  // land at local heights 0 and -0.25, and only the upper one is tagged as diggable.
  MineralLayer = engine::Resources::LoadTemplate(LayerTemplatePath());
  curMineralLayer = AddLayer(curMineralLayerCount);
  TagBlocks(curMineralLayer.get());
  downMineralLayer = AddLayer(SaturatingAdd(curMineralLayerCount, 1));
  PriceSlaveHouse(slaveHouseUnlockPrice);
}

const char* Level1::LayerTemplatePath() const {
  const PitStyle* style = GetComponent<PitStyle>();
  // The returned text may belong to the PitStyle component, so it is good only while that string
  // is unchanged.
  return style && !style->layer.empty() ? style->layer.c_str() : kLayerTemplate;
}

engine::GameObject* Level1::AddLayer(int depth) {
  // Cloned straight into its place: created at the template's height and
  // moved down after, its blocks would sweep through whoever stands there.
  const glm::vec3 at = transform().TransformPoint({0.0f, -float(depth) * soilThickness, 0.0f});
  engine::GameObject* layer = gameObject().world().Instantiate(
      MineralLayer.get(), at, transform().rotation(), &transform());
  if (layer)
    if (PitStyle* style = GetComponent<PitStyle>()) style->Paint(*layer, depth);
  return layer;
}

void Level1::TagBlocks(engine::GameObject* layer) {
  if (!layer) return;
  for (engine::Transform* block : layer->transform().children())
    block->gameObject().tag = kActiveMineralTag;
}

void Level1::PriceSlaveHouse(int price) {
  if (parts.priceWorkerHouse) parts.priceWorkerHouse(*this, price);
}

// --------------------------------------------------------- end of frame --

void Level1::OnLateUpdate() {
  if (!GameManager::Instance().gameSwitch) return;
  // Without a player the frame goes to finding one, and an empty layer waits for a later frame.
  if (!curPlayer) {
    curPlayer = gameObject().world().FindWithTag("Player");
    return;
  }
  engine::GameObject* layer = curMineralLayer.get();
  // Counts children, not dug flags, so the pit deepens once the last block has left the hierarchy.
  // A missing layer is not taken for an empty one, which keeps a level not yet laid out from
  // deepening.
  if (layer && layer->transform().childCount() == 0) {
    MakeMineralLayerEvent();
    Rewards::LayerCompleted();
  }
}

void Level1::MakeMineralLayerEvent() {
  GameManager& gm = GameManager::Instance();
  curMineralLayerCount = SaturatingAdd(curMineralLayerCount, 1);
  const int n = curMineralLayerCount;
  // From a count of 3, n becomes 4: the layer already lying at depth 4 becomes current and the new
  // one goes to depth 5.
  engine::GameObject* fresh = AddLayer(SaturatingAdd(n, 1));
  // The test uses the new count but changes the layer below it: with coinLayerCount 5, reaching n
  // = 5 turns depth 6 into coins. Zero or less means no coin layers and keeps the remainder from
  // dividing by zero.
  if (fresh && gm.tuning.coinLayerCount > 0 && n % gm.tuning.coinLayerCount == 0) {
    for (engine::Transform* block : fresh->transform().children())
      if (auto* m = block->gameObject().GetComponent<Mineral>()) m->mineralType = EPropType::Coin;
  }
  // Order matters: downMineralLayer still names the layer about to become current, so it is tagged
  // and handed over before `fresh` replaces it.
  TagBlocks(downMineralLayer.get());
  curMineralLayer = downMineralLayer;
  downMineralLayer = fresh;
}

// ----------------------------------------------------------- rebuilding --

void Level1::LevelInIt() {
  LevelInItFrom(FirstSavedGame(), true);
}

void Level1::LevelInItFrom(const GameCfg* date, bool hasLevelTable) {
  if (!date) {
    // No saved game at all (a passageway paid before the first save): the
    // level is new, so lay it out as one.
    FreshLayout();
    return;
  }
  // Here the depth stays what the component holds, and no workers, structures or prices are
  // restored.
  if (!hasLevelTable) {
    MineralLayer = engine::Resources::LoadTemplate(LayerTemplatePath());
    curMineralLayer = AddLayer(curMineralLayerCount);
    if (engine::GameObject* layer = curMineralLayer.get()) {
      for (engine::Transform* block : layer->transform().children()) {
        if (auto* f = block->gameObject().GetComponent<Fracture>()) f->Initialize();
        block->gameObject().tag = kActiveMineralTag;
      }
    }
  } else {
    const LevelSaveDate* saved = date->levelsDate.Find(id);
    if (!saved) {
      // FreshLayout makes the lower layer too, hence the return: running on to the end would add a
      // second one at the same depth.
      FreshLayout();
      return;
    }
    const LevelSaveDate& s = *saved;
    // Set before the layers are added below, since their depth comes from it.
    curMineralLayerCount = s.curMineralLayerCount;

    allSlave.clear();
    for (size_t j = 0; j < s.allSlaveDate.size(); ++j) {
      // A save holds one position per worker; a shorter list (a hand-edited
      // file) puts the rest where a save would: over the worker house.
      glm::vec3 at = j < s.allSlavePosition.size() ? s.allSlavePosition[j] : WorkerHouseSpot(*this);
      // The saved height is ignored: a worker saved at (3, -1, 5) starts at (3, 2, 5).
      SpawnWorker(*this, s.allSlaveDate[j], {at.x, kWorkerLoadHeight, at.z});
    }

    // Only the first entry of buildingDate is used; an empty list counts as nothing delivered.
    if (parts.restoreStructures)
      parts.restoreStructures(*this, s.buildingDate.empty() ? 0 : s.buildingDate.front());
    PriceSlaveHouse(s.slaveHouseDate);
    if (parts.pricePassageway) parts.pricePassageway(*this, s.nextLevelMoney);

    MineralLayer = engine::Resources::LoadTemplate(LayerTemplatePath());
    curMineralLayer = AddLayer(curMineralLayerCount);
    TagBlocks(curMineralLayer.get());
  }
  // Shared by the rebuilds with and without a level table. This layer stays untagged until
  // MakeMineralLayerEvent makes it current.
  downMineralLayer = AddLayer(SaturatingAdd(curMineralLayerCount, 1));
}

// ------------------------------------------------------------- queries --

bool Level1::ThisRaycastHit(int Mask, engine::RaycastHit* hit) const {
  engine::Camera* cam = engine::Camera::main();
  // `Mask` is a layer index, not a bit mask: 3 becomes the bit value 8 below. Outside 0 to 31 the
  // shift would be undefined.
  if (!cam || Mask < 0 || Mask > 31) return false;
  glm::vec2 p = engine::Input::pointerPosition();
  glm::vec3 from = cam->ScreenToWorldPoint({p.x, p.y, 0.1f});
  glm::vec3 to = cam->ScreenToWorldPoint({p.x, p.y, 20.0f});
  glm::vec3 dir = to - from;
  // Two equal points give no direction, and normalising a zero vector would yield NaN.
  if (glm::dot(dir, dir) <= 0.0f) return false;
  return engine::Physics::Raycast(from, glm::normalize(dir), 200.0f, 1u << Mask, hit);
}

bool Level1::CurrentDeliveryPoint(glm::vec3* out) const {
  return parts.deliveryPoint && parts.deliveryPoint(*this, out);
}

// -------------------------------------------------------- level manager --

Level1* LevelManager::FirstLevel() {
  const LevelManager* manager = instance.get();
  if (!manager) return nullptr;
  // Skips handles whose level is gone, so the result is the first one still existing, whether
  // active or not.
  for (const auto& l : manager->levels)
    if (Level1* level = l.get()) return level;
  return nullptr;
}

Level1* LevelManager::NearestOpen(glm::vec3 at) {
  const LevelManager* manager = instance.get();
  if (!manager) return nullptr;
  Level1* nearest = nullptr;
  float best = 0.0f;
  for (const auto& h : manager->levels) {
    Level1* l = h.get();
    if (!l || !l->gameObject().activeInHierarchy()) continue;
    const glm::vec3 d = l->transform().position() - at;
    // Squared distance on the ground plane, enough for comparing: an offset of (3, 9, 4) counts as
    // 25, the height left out.
    const float dist = d.x * d.x + d.z * d.z;
    // The first candidate is taken whatever `best` holds; after that a tie keeps the earlier level
    // in the list.
    if (!nearest || dist < best) best = dist, nearest = l;
  }
  return nearest;
}

void LevelManager::OnCreate() {
  // The newest manager wins: an older one is destroyed and `instance` moves on, so the static
  // queries read the new list.
  if (LevelManager* other = instance.get(); other && other != this) engine::Destroy(other);
  instance = this;
}

QUARRY_COMPONENT(Level1);
QUARRY_COMPONENT(LevelManager);
