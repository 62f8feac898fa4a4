#include "management/tutorial_arrow.h"

#include "characters/player.h"
#include "core/game_manager.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure.h"
#include "economy/structure_group.h"
#include "level/depth_display.h"
#include "level/level1.h"
#include "level/mineral.h"
#include "platform/tween/tween.h"
#include "transport/elevator.h"

QUARRY_COMPONENT(TutorialArrow);

namespace {

// The first phase lasts while the player carries at most this many items.
constexpr int kGuideLoad = 9;
// With this many blocks or fewer left in the layer, the arrow shows a miner
// in the pit the nearest one: the last few are easy to miss.
constexpr int kFewBlocks = 8;
// A miner lower than this under the level's origin is down in the pit.
constexpr float kInPitBelow = -0.4f;

}  // namespace

void TutorialArrow::Reflect(engine::TypeBuilder<TutorialArrow>& t) {
  t.Field("player", &TutorialArrow::player).Field("curLevel", &TutorialArrow::curLevel);
  t.Method("PosUpdate", &TutorialArrow::PosUpdate);
  t.Method("ArrowFloating", &TutorialArrow::ArrowFloating);
}

engine::GameObject* TutorialArrow::StructureTarget() const {
  Level1* level = curLevel.get();
  StructureGroup* group = level ? level->structureGroup.get() : nullptr;
  Structure* current = group ? group->currentStructure.get() : nullptr;
  engine::Transform* area = current ? current->transform().GetChild(0) : nullptr;
  return area ? &area->gameObject() : nullptr;
}

// With no target the arrow stays where it last stood.
void TutorialArrow::PosUpdate() {
  if (engine::GameObject* target = curStructure.get())
    transform().SetPosition(target->transform().position());
}

// Heights are relative to the model's current one: from local y 1.0 it rises to 1.5 in 3 seconds,
// then drops back to 1.0 in 1.5. The tweens can outlast this component, so each callback checks
// `self` before touching anything.
void TutorialArrow::ArrowFloating() {
  engine::Transform* model = transform().GetChild(0);
  if (!model) return;
  const engine::Handle<TutorialArrow> self(this);
  const float up = model->localPosition().y + kFloatHeight;
  engine::Tween::LocalMoveY(*model, up, kFloatTime).OnComplete([self, model] {
    if (!self) return;
    const float down = model->localPosition().y - kFloatHeight;
    engine::Tween::LocalMoveY(*model, down, kFloatTime / 2).OnComplete([self] {
      if (TutorialArrow* arrow = self.get()) arrow->ArrowFloating();
    });
  });
}

void TutorialArrow::OnStart() {
  miner = player;
  if (!player) {
    curStructure = StructureTarget();
    PosUpdate();
  }
  ArrowFloating();
}

void TutorialArrow::OnUpdate() {
  if (!curLevel || !curLevel->gameObject().activeInHierarchy())
    curLevel = LevelManager::FirstLevel();  // the world was replaced
  if (const Player* m = miner.get())
    if (Level1* here = LevelManager::NearestOpen(m->transform().position());
        here && here != curLevel.get()) {
      // Crossed into another mine: its own structures, house and passageway.
      curLevel = here;
      curStructure = {};
      atPayment = false;
    }
  if (Player* p = player.get()) {
    Level1* level = curLevel.get();
    StructureGroup* group = level ? level->structureGroup.get() : nullptr;
    const int delivered = group ? group->totalDeliveredNum : 0;
    if (p->curLoadCapacity <= kGuideLoad && delivered <= 0) {
      Elevator* elevator = level ? level->elevator.get() : nullptr;
      curStructure = elevator ? elevator->entrance : engine::Handle<engine::GameObject>();
      PosUpdate();
      return;
    }
    player.reset();
  } else if (engine::GameObject* block = LastBlocksTarget()) {
    // The last blocks of the layer, while the miner is down there digging.
    if (curStructure.get() != block) curStructure = block;
    atPayment = true;  // let go of it as soon as it is dug or the miner climbs out
    PosUpdate();
    return;
  } else if (engine::GameObject* pay = PaymentTarget()) {
    // Money enough to open the next level or the worker house: go there.
    if (curStructure.get() != pay) {
      curStructure = pay;
      atPayment = true;
      PosUpdate();
    }
    return;
  } else if (engine::GameObject* target = curStructure.get();
             target && target->activeInHierarchy() && !atPayment) {
    return;
  }
  atPayment = false;
  curStructure = StructureTarget();
  PosUpdate();
}

engine::GameObject* TutorialArrow::PaymentTarget() const {
  Level1* level = curLevel.get();
  if (!level) return nullptr;
  const int money = GameManager::Instance().state.wallet.Balance();
  if (engine::GameObject* obj = level->passageway.get(); obj && obj->activeInHierarchy())
    if (auto* pass = obj->GetComponent<Passageway>();
        pass && !pass->buyState && pass->price > 0 && money >= pass->price)
      return obj;
  if (engine::GameObject* obj = level->slaveHouse.get(); obj && obj->activeInHierarchy())
    if (auto* house = obj->GetComponent<SlaveHouse>();
        house && house->price > 0 && money >= house->price)
      return obj;
  return nullptr;
}

engine::GameObject* TutorialArrow::LastBlocksTarget() const {
  Level1* level = curLevel.get();
  const Player* m = miner.get();
  if (!level || !m) return nullptr;
  const glm::vec3 at = m->transform().position();
  if (at.y > level->transform().position().y + kInPitBelow) return nullptr;
  const int left = BlocksLeft(*level);
  if (left <= 0 || left > kFewBlocks) return nullptr;
  engine::GameObject* layer = level->curMineralLayer.get();
  if (!layer) return nullptr;
  engine::GameObject* best = nullptr;
  float bestDist = 0.0f;
  for (engine::Transform* b : layer->transform().children()) {
    engine::GameObject& block = b->gameObject();
    const auto* mineral = block.GetComponent<Mineral>();
    if (block.destroyPending() || !mineral || mineral->isDug) continue;
    const glm::vec3 d = b->position() - at;
    const float dist = d.x * d.x + d.z * d.z;
    if (!best || dist < bestDist) best = &block, bestDist = dist;
  }
  return best;
}
