#include "items/prop_stack.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "characters/player.h"
#include "core/saturate.h"
#include "items/prop.h"

QUARRY_COMPONENT(PropStack);
QUARRY_COMPONENT(PropContainer);

void PropStack::Reflect(engine::TypeBuilder<PropStack>& t) {
  t.Field("maxCapacity", &PropStack::maxCapacity)
      .Field("stackGap", &PropStack::stackGap)
      .Field("stackLength", &PropStack::stackLength)
      .Field("stackWidth", &PropStack::stackWidth)
      .Field("slots", &PropStack::slots)
      .Field("initPosition", &PropStack::initPosition)
      .Field("slotIndex", &PropStack::slotIndex);
  t.Method("InitRoom", &PropStack::InitRoom).Method("AddRoom", &PropStack::AddRoom);
}

namespace {
// A grid needs at least one row of one slot; the template promises it, this
// keeps a bad template from dividing by zero.
int AtLeastOne(int v) {
  return v < 1 ? 1 : v;
}
}  // namespace

void PropStack::AddSlot() {
  engine::GameObject* slot = gameObject().world().CreateObject("slot" + std::to_string(slotIndex));
  auto* container = slot->AddComponent<PropContainer>();
  container->slotIndex = slotIndex;
  slot->transform().SetParent(&transform(), true);
  slot->transform().SetLocalPosition(initPosition);
  slots.emplace_back(slot);
  slotIndex = SaturatingAdd(slotIndex, 1);
  initPosition.x += stackGap;
}

void PropStack::AddRow() {
  for (int c = 0; c < AtLeastOne(stackWidth); ++c) AddSlot();
  initPosition.x = 0;
  initPosition.z += stackGap;
}

void PropStack::InitRoom() {
  const int perLayer = AtLeastOne(stackWidth) * AtLeastOne(stackLength);
  const int layers = maxCapacity < 1 ? 0 : (maxCapacity - 1) / perLayer + 1;
  for (int n = 0; n < layers; ++n) {
    for (int r = 0; r < AtLeastOne(stackLength); ++r) AddRow();
    initPosition.x = 0;
    initPosition.z = 0;
    initPosition.y += stackGap;
  }
}

void PropStack::AddRoom() {
  for (int r = 0; r < AtLeastOne(stackLength); ++r) AddRow();
}

engine::Transform* PropStack::AvailableSlot() const {
  for (const auto& h : slots) {
    engine::GameObject* slot = h.get();
    if (!slot) continue;
    auto* c = slot->GetComponent<PropContainer>();
    if (c && !c->isContaining) return &slot->transform();
  }
  return transform().GetChild(0);
}

engine::Transform* PropStack::TopProp() const {
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    engine::GameObject* slot = it->get();
    if (!slot) continue;
    auto* c = slot->GetComponent<PropContainer>();
    if (c && c->isContaining) return slot->transform().GetChild(0);
  }
  return nullptr;
}

namespace {
// An item destroyed this frame is on its way out: it no longer counts as carried.
bool HoldsLiveProp(const engine::GameObject& slot) {
  const Prop* p = slot.GetComponentInChildren<Prop>();
  return p && !p->gameObject().destroyPending();
}

using SlotList = std::vector<engine::Handle<engine::GameObject>>;
// A handle is its id and nothing else, so equal bytes are equal lists.
static_assert(std::is_trivially_copyable_v<engine::Handle<engine::GameObject>> &&
              sizeof(engine::Handle<engine::GameObject>) == sizeof(engine::EntityId));
bool SameSlots(const SlotList& a, const SlotList& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}
}  // namespace

// Every character recounts its backpack every frame, and most frames nothing
// in it changed: the count is redone only when the stack's subtree changed.
// That holds as long as every listed slot is inside that subtree, so a slot
// moved or listed from elsewhere makes it count afresh every time.
int PropStack::LoadedSlotNum() const {
  const engine::GameObject& self = gameObject();
  const uint64_t version = self.subtreeVersion();
  if (version == countedVersion_ && SameSlots(slots, countedSlots_)) return counted_;
  int n = 0;
  bool allInside = true;
  for (const auto& h : slots) {
    engine::GameObject* slot = h.get();
    if (!slot) continue;
    if (!slot->transform().IsChildOf(&self.transform())) allInside = false;
    const auto* c = slot->GetComponent<PropContainer>();
    if (c ? c->HoldsProp() : HoldsLiveProp(*slot)) ++n;
  }
  counted_ = n;
  countedVersion_ = allInside ? version : 0;
  if (allInside) {
    countedSlots_ = slots;
  } else {
    countedSlots_.clear();
  }
  return n;
}

void PropStack::PropTranslateTo(glm::vec3 target) {
  engine::Transform* top = TopProp();
  if (!top) return;
  if (auto* prop = top->gameObject().GetComponent<Prop>()) prop->TranslateTo(target, 0.5f, 3.0f);
}

bool PropStack::PropTranslateToCost(glm::vec3 position, int sellPrice) {
  engine::Transform* top = TopProp();
  if (!top) return false;
  auto* prop = top->gameObject().GetComponent<Prop>();
  if (!prop) return false;
  prop->TranslateToCost(position, 0.5f, top->position().y + 2.0f, sellPrice);
  return true;
}

void PropStack::OnStart() {
  maxCapacity = 200;
  InitRoom();
}

void PropStack::OnUpdate() {
  if (auto* character = gameObject().GetComponentInParent<Player>())
    character->curLoadCapacity = LoadedSlotNum();
}

// Searched again only when something below the slot changed.
bool PropContainer::HoldsProp() const {
  const uint64_t version = gameObject().subtreeVersion();
  if (version != heldVersion_) {
    held_ = HoldsLiveProp(gameObject());
    heldVersion_ = version;
  }
  return held_;
}

void PropContainer::OnUpdate() {
  const bool holds = HoldsProp();
  if (holds != isContaining) isContaining = holds;
  // Nothing to do again until something below the slot changes or someone
  // else sets the flag: thousands of slots sit unchanged every frame.
  SkipUpdateWhile(&gameObject().subtreeVersion(), heldVersion_, &isContaining, held_);
}
