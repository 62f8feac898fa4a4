/*
 * Takes a mineral block from burying its items to letting them go. OnStart fills propInDirt,
 * either overlap handler raises isDug, the next OnUpdate destroys the object, and OnDestroy frees
 * whatever the handles still reach. That one flag joins the two ways of digging, so a block is dug
 * once however many colliders touch it.
 */
#include "level/mineral.h"

#include <cstdint>

#include "characters/player.h"
#include "core/game_manager.h"
#include "core/sound_clips.h"
#include "items/prop.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/render/render.h"

namespace {
constexpr float kSpawnSpread = 0.25f;
const glm::vec3 kReleaseImpulse{0.0f, 4.0f, 0.0f};
constexpr const char* kActiveMineralTag = "ActiveMineral";
}  // namespace

bool IsCharacterCollider(const engine::Collider& other) {
  return other.gameObject().GetComponent<Player>() != nullptr;
}

void Mineral::Reflect(engine::TypeBuilder<Mineral>& t) {
  t.Field("mineralType", &Mineral::mineralType)
      .Field("effect", &Mineral::effect)
      .Field("isDug", &Mineral::isDug);
}

void Mineral::OnEnable() {
  glm::vec3 s = transform().localScale();
  transform().SetLocalScale({s.x, GameManager::Instance().tuning.soilThickness, s.z});
}

void Mineral::OnStart() {
  // PitStyle::Paint may turn a block into Coin after giving it another kind's material, so the
  // look is put right here. Without a coin material the earlier one stays.
  if (mineralType == EPropType::Coin)
    if (auto* r = GetComponent<engine::MeshRenderer>())
      if (auto m = GameManager::Instance().coinDirtMaterial) r->SetSharedMaterial(m);
  SpawnProps();
}

void Mineral::SpawnProps() {
  GameManager& gm = GameManager::Instance();
  const int hi = SaturatingAdd(gm.tuning.maxInitNum, 1);
  const int count = SaturatingAdd(engine::Random::Range(gm.tuning.minInitNum, hi), bonusItems);
  if (count <= 0) return;
  auto it = gm.props.find(mineralType);
  engine::GameObject* tmpl = it == gm.props.end() ? nullptr : it->second.get();
  engine::Transform* layer = transform().parent();
  engine::Transform* levelRoot = layer ? layer->parent() : nullptr;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* item = engine::Instantiate(tmpl);
    // The template is the same on every pass, so one failed clone ends the loop.
    if (!item) return;
    glm::vec2 a = engine::Random::insideUnitCircle();
    glm::vec2 b = engine::Random::insideUnitCircle();
    // The x and z offsets come from two separate samples, so items land in a square reaching 0.25
    // to each side, not in a disc.
    item->transform().SetPosition(transform().position() +
                                  glm::vec3(kSpawnSpread * a.x, 0.0f, kSpawnSpread * b.y));
    glm::vec3 look = engine::Random::insideUnitSphere();
    // A vector of almost no length has no direction to look along.
    if (glm::dot(look, look) > 1e-12f) item->transform().SetRotation(engine::LookRotation(look));
    Prop* prop = item->GetComponent<Prop>();
    if (prop) prop->StateSwitch(EPropState::InDirt);
    propInDirt.emplace_back(prop);
    // The item hangs two levels above the block, beside the layer, so it does not go down with the
    // block that buried it.
    item->transform().SetParent(levelRoot, true);
  }
}

void Mineral::OnUpdate() {
  if (gameObject().CompareTag(kActiveMineralTag))
    if (auto* c = GetComponent<engine::Collider>(); c && !c->isTrigger) c->SetTrigger(true);
  if (isDug) engine::Destroy(&gameObject());
}

void Mineral::OnOverlapStay(engine::Collider& other) {
  // Overlaps repeat until OnUpdate runs; the isDug test keeps sound and burst to one each.
  if (isDug || !IsCharacterCollider(other)) return;
  isDug = true;
  if (const Player* digger = other.gameObject().GetComponent<Player>(); digger->IsPlayer())
    SoundClips::Play(SoundClips::kDig);
  if (engine::GameObject* tmpl = effect.get())
    gameObject().world().Instantiate(tmpl, transform().position(), tmpl->transform().rotation());
}

void Mineral::OnDestroy() {
  for (auto& h : propInDirt) {
    Prop* prop = h.get();
    if (!prop) continue;
    prop->StateSwitch(EPropState::InFreedom);
    if (auto* body = prop->GetComponent<engine::Rigidbody>())
      body->AddForce(kReleaseImpulse, engine::ForceMode::Impulse);
  }
}

void DirtFrags::OnOverlapStay(engine::Collider& other) {
  if (!IsCharacterCollider(other)) return;
  // Only a block of the layer being dug: one of the floor under it is dug
  // from below by whoever ends up in it, and leaves a hole in the floor.
  Mineral* m = gameObject().GetComponentInParent<Mineral>();
  // Raising the flag here also makes Mineral::OnOverlapStay return early, which is why this way of
  // digging brings no burst.
  if (m && !m->isDug && m->gameObject().CompareTag(kActiveMineralTag)) m->isDug = true;
}

QUARRY_COMPONENT(Mineral);
QUARRY_COMPONENT(DirtFrags);
