/*
 * Takes items from characters standing in a trigger volume and shows the progress they make.
 * OnCreate gathers and orders the blocks and notes their resting poses, which ClearProgress later
 * relies on. Each paced overlap pays the reward, takes a prop from the carrier's stack if it has
 * one, raises the counts of the structure and its group, and calls Refresh. Refresh then either
 * shows a sell area's running count or reveals blocks in proportion to the price and finishes the
 * structure.
 */
#include "economy/structure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/player.h"
#include "core/game_manager.h"
#include "core/sound_clips.h"
#include "economy/block_reveal.h"
#include "economy/structure_group.h"
#include "items/prop_stack.h"
#include "items/rewards.h"
#include "items/ui_display.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

QUARRY_COMPONENT(Structure);

void Structure::Reflect(engine::TypeBuilder<Structure>& t) {
  t.Field("isSellArea", &Structure::isSellArea)
      .Field("price", &Structure::price)
      .Field("perItemMoneyReward", &Structure::perItemMoneyReward)
      .Field("blocks", &Structure::blocks)
      .Field("currentDeliveredNum", &Structure::currentDeliveredNum)
      .Field("isFinished", &Structure::isFinished)
      .Field("pauseTime", &Structure::pauseTime)
      .Field("deliveryArea", &Structure::deliveryArea);
  t.Method("StructureUpdate", &Structure::StructureUpdate)
      .Method("SellAreaUpdate", &Structure::SellAreaUpdate);
}

void engine::FieldTraits<StructureInfo>::Read(StructureInfo& f, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) return;
  // A key absent from the JSON leaves its field at the value it had.
  if (j.contains("structure"))
    FieldTraits<Handle<Structure>>::Read(f.structure, j["structure"], ctx);
  if (j.contains("structurePrice"))
    FieldTraits<int>::Read(f.structurePrice, j["structurePrice"], ctx);
  if (j.contains("perMoneyReward"))
    FieldTraits<int>::Read(f.perMoneyReward, j["perMoneyReward"], ctx);
}

void engine::FieldTraits<StructureInfo>::Copy(StructureInfo& d, const StructureInfo& s,
                                              const RemapTable& r) {
  // Only the handle needs the remap table; the two numbers are plain values.
  FieldTraits<Handle<Structure>>::Copy(d.structure, s.structure, r);
  d.structurePrice = s.structurePrice;
  d.perMoneyReward = s.perMoneyReward;
}

void Structure::OnCreate() {
  engine::Transform* area = transform().GetChild(0);
  engine::Transform* group = transform().GetChild(1);
  deliveryArea = area ? &area->gameObject() : nullptr;
  blockGroup = group ? &group->gameObject() : nullptr;

  // The list is rebuilt from the block group's children, so entries loaded through the reflected
  // field do not survive.
  blocks.clear();
  if (group)
    for (engine::Transform* child : group->children()) blocks.emplace_back(&child->gameObject());
  // Three passes by z, x, then height: the last key wins, so the blocks rise
  // bottom-up. Stable passes make the order among equal heights repeatable.
  auto byAxis = [](int axis) {
    return [axis](const engine::Handle<engine::GameObject>& a,
                  const engine::Handle<engine::GameObject>& b) {
      return a->transform().position()[axis] < b->transform().position()[axis];
    };
  };
  // Empty handles have to go before the sorts, because the comparator dereferences both sides.
  std::erase_if(blocks, [](const auto& h) { return !h; });
  std::stable_sort(blocks.begin(), blocks.end(), byAxis(2));
  std::stable_sort(blocks.begin(), blocks.end(), byAxis(0));
  std::stable_sort(blocks.begin(), blocks.end(), byAxis(1));
  // Recorded after the sorts, since ClearProgress pairs poses with blocks by index.
  restPoses.clear();
  for (auto& b : blocks) {
    restPoses.push_back({b->transform().localPosition(), b->transform().localScale()});
    b->SetActive(false);
  }
}

void Structure::OnStart() {
  player = engine::Find("Player");
  Refresh();
  // StructureUpdate switches the renderers only when the structure is finished, so the unfinished
  // look and sell areas need this call.
  RenderSwitch();
}

void Structure::OnUpdate() {
  if (!player) player = engine::Find("Player");
  // With no player or no delivery area the distance is infinite, so outside the top view
  // OnOverlapStay removes the item without a flight.
  if (player && deliveryArea)
    playerDistance =
        glm::distance(deliveryArea->transform().position(), player->transform().position());
  else
    playerDistance = INFINITY;
}

void Structure::SetText(int value) {
  if (!deliveryArea) return;
  if (auto* text = deliveryArea->GetComponentInChildren<engine::WorldText>(true))
    text->SetText(std::to_string(value));
}

void Structure::SellAreaUpdate() {
  SetText(currentDeliveredNum);
}

void Structure::StructureUpdate() {
  const int count = static_cast<int>(blocks.size());
  int show = count;
  // A price of 0 or less is met from the start; it must not reach the division.
  if (price > 0) {
    // 10 of 30 items with 8 blocks give a share of 2.67, so 2 blocks show.
    const float share = static_cast<float>(currentDeliveredNum) / static_cast<float>(price) *
                        static_cast<float>(count);
    // Both ends are tested before the cast, so that only a share between 0 and count is converted
    // to int.
    show = share >= static_cast<float>(count) ? count : share <= 0.0f ? 0 : static_cast<int>(share);
  }
  // Starts at block 0 on each call, so a count that has jumped by several items still reveals
  // every block earned.
  for (int i = 0; i < show; ++i) RevealBlock(blocks[i].get(), 5.0f);
  if (currentDeliveredNum >= price) {
    // Refreshing does not set this back to false; ClearProgress does.
    isFinished = true;
    RenderSwitch();
  }
  SetText(SaturatingSub(price, currentDeliveredNum));
}

void Structure::Refresh() {
  if (isSellArea)
    SellAreaUpdate();
  else
    StructureUpdate();
}

void Structure::RenderSwitch() {
  if (blockGroup)
    if (auto* whole = blockGroup->GetComponent<engine::MeshRenderer>())
      whole->SetEnabled(isFinished);
  for (auto& h : blocks)
    if (h)
      if (auto* piece = h->GetComponent<engine::MeshRenderer>()) piece->SetEnabled(!isFinished);
}

void Structure::SetCurrent(bool on) {
  // The area's active flag is also the record of being current, which IsCurrent reads back.
  if (deliveryArea && deliveryArea->activeSelf() != on) deliveryArea->SetActive(on);
  if (auto* volume = GetComponent<engine::Collider>()) volume->SetEnabled(on);
}

void Structure::ClearProgress() {
  currentDeliveredNum = 0;
  isFinished = false;
  for (size_t i = 0; i < blocks.size(); ++i) {
    engine::GameObject* block = blocks[i].get();
    if (!block) continue;
    // Killed before the pose is put back, or a pop-in still running could go on writing to the
    // transform.
    engine::Tween::Kill(block->transform());
    if (i < restPoses.size()) {
      block->transform().SetLocalPosition(restPoses[i].position);
      block->transform().SetLocalScale(restPoses[i].scale);
    }
    block->SetActive(false);
  }
  RenderSwitch();
  // With a price of 0 or less, this finishes a buildable structure again at once.
  Refresh();
}

bool Structure::IsCurrent() const {
  return deliveryArea && deliveryArea->activeSelf();
}

glm::vec3 Structure::DeliveryPoint() const {
  return deliveryArea ? deliveryArea->transform().position() : transform().position();
}

void Structure::OnOverlapStay(engine::Collider& other) {
  engine::GameObject& body = other.gameObject();
  if (!body.CompareTag("Player") && !body.CompareTag("Worker")) return;
  // The timer belongs to the structure and not to a character, so everyone in the volume shares
  // one pause.
  timer += engine::Time::deltaTime();

  Player* character = body.GetComponentInParent<Player>();
  if (!character) return;
  // Leaving here keeps the timer, so once the pause has run out, the next character with a load
  // can deliver at once.
  if (timer < pauseTime || character->curLoadCapacity <= 0) return;
  // Stops a buildable structure's count at its price, even while carriers remain in the volume.
  if (!isSellArea && currentDeliveredNum >= price) return;
  timer = 0.0f;

  PropStack* stack = body.GetComponentInChildren<PropStack>();
  auto& gm = GameManager::Instance();
  // Paid at the delivery; the item's flight and its coins only show it.
  const int reward = gm.state.Earn(perItemMoneyReward);
  if (playerDistance >= 10.0f && !gm.topViewMode) {
    // Far from the player nobody sees the flight: the item goes at once.
    if (stack)
      if (engine::Transform* top = stack->TopProp()) engine::Destroy(&top->gameObject());
  } else if (stack) {
    stack->PropTranslateToCost(DeliveryPoint(), reward);
  }
  Rewards::PopAt(DeliveryPoint() + glm::vec3(0.0f, 0.8f, 0.0f), perItemMoneyReward);

  if (auto* group = gameObject().GetComponentInParent<StructureGroup>())
    group->totalDeliveredNum = SaturatingAdd(group->totalDeliveredNum, 1);
  // Raised before Refresh, which works out the blocks and the text from this count.
  currentDeliveredNum = SaturatingAdd(currentDeliveredNum, 1);
  // Read before Refresh, which may set isFinished; comparing the two picks out the one delivery
  // that completes the structure.
  const bool wasFinished = isFinished;
  Refresh();
  // Heard when a delivery completes it, not when a save rebuilds it.
  if (isFinished && !wasFinished) {
    SoundClips::Play(SoundClips::kFinish);
    Rewards::Finished(transform().position());
  }
}
