/*
 * Takes items from characters standing in the trigger, pays for them and shows the progress as
 * blocks. The count in curLoadCapacity drives everything visible: OnStart hides the blocks, and
 * BlockShowCheck derives blocks, marker, sell area and text from the count, there and after a
 * delivery. OnUpdate keeps the player's distance, which decides whether a delivery is animated.
 */
#include "economy/building.h"

#include <algorithm>
#include <string>

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "core/game_manager.h"
#include "economy/block_reveal.h"
#include "items/prop_stack.h"
#include "items/ui_display.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(Building);

void Building::Reflect(engine::TypeBuilder<Building>& t) {
  t.Field("buildingIndex", &Building::buildingIndex)
      .Field("perBlockPrice", &Building::perBlockPrice)
      .Field("blocks", &Building::blocks)
      .Field("sellArea", &Building::sellArea)
      .Field("curLoadCapacity", &Building::curLoadCapacity)
      .Field("pauseTime", &Building::pauseTime)
      .Field("timer", &Building::timer)
      .Field("sellPrice", &Building::sellPrice)
      .Field("stageText", &Building::stageText)
      .Field("playerDistance", &Building::playerDistance);
  t.Method("BlockInit", &Building::BlockInit).Method("ActiveAll", &Building::ActiveAll);
}

namespace {
// One item per block at least: a price below 1 would divide by zero.
int BlockPrice(int perBlockPrice) {
  return perBlockPrice < 1 ? 1 : perBlockPrice;
}
}  // namespace

void Building::InIt(int cur, int price) {
  curLoadCapacity = cur;
  sellPrice = price;
}

int Building::Total() const {
  // Multiplied in 64 bits, so a large price times many blocks is capped instead of overflowing.
  const int64_t total = int64_t(BlockPrice(perBlockPrice)) * int64_t(blocks.size());
  return total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

void Building::BlockInit() {
  blocks.clear();
  engine::Transform* groups = transform().GetChild(1);
  if (!groups) return;
  for (engine::Transform* group : groups->children()) {
    std::vector<engine::Transform*> pieces = group->children();
    // Lowest first, because blocks are revealed in list order; the stable sort keeps pieces of
    // equal height in their scene order.
    std::stable_sort(pieces.begin(), pieces.end(), [](engine::Transform* a, engine::Transform* b) {
      return a->localPosition().y < b->localPosition().y;
    });
    for (engine::Transform* p : pieces) blocks.emplace_back(&p->gameObject());
  }
}

void Building::ActiveAll() {
  for (auto& b : blocks)
    if (b) b->SetActive(true);
}

void Building::BlockShowCheck() {
  const int show = curLoadCapacity / BlockPrice(perBlockPrice);
  // Keeps the loop below inside the list: at a price of 5, a count of 12 shows 2 blocks, and a
  // count asking for more blocks than exist changes nothing.
  if (show > static_cast<int>(blocks.size())) return;
  // Starts at 0 each time, which is harmless because RevealBlock leaves blocks already shown
  // alone.
  for (int i = 0; i < show; ++i) RevealBlock(blocks[i].get(), 20.0f);
  const int total = Total();
  // Without blocks the total is 0, so a count of 0 already completes the building.
  if (curLoadCapacity >= total) {
    if (engine::Transform* marker = transform().GetChild(0))
      if (marker->gameObject().activeSelf()) marker->gameObject().SetActive(false);
    if (sellArea && !sellArea->activeSelf()) sellArea->SetActive(true);
  }
  if (auto* text = stageText.get())
    text->SetText(std::to_string(SaturatingSub(total, curLoadCapacity)));
}

void Building::OnStart() {
  player = engine::Find("Player");
  // Hidden first, so that the check below reveals just the blocks the current count has earned.
  for (auto& b : blocks)
    if (b) b->SetActive(false);
  BlockShowCheck();
}

void Building::OnUpdate() {
  if (!player) player = engine::Find("Player");
  // With no player the distance is infinite, which sends deliveries down the branch without a
  // flight.
  playerDistance =
      player ? glm::distance(transform().position(), player->transform().position()) : INFINITY;
}

void Building::OnOverlapStay(engine::Collider& other) {
  engine::GameObject& body = other.gameObject();
  if (!body.CompareTag("Player")) return;
  Player* character = body.GetComponentInParent<Player>();
  if (!character) return;
  if (character->IsPlayer() && !JoystickAtRest(UiRootJoystick())) return;
  // One timer serves the whole building, so every qualifying call adds to it, whichever character
  // it is for. It is not reset when the character carries nothing, so the next loaded one need not
  // wait again.
  if (timer < pauseTime) {
    timer += engine::Time::deltaTime();
    return;
  }
  if (character->curLoadCapacity < 1) return;

  PropStack* stack = body.GetComponentInChildren<PropStack>();
  const int total = Total();
  auto& gm = GameManager::Instance();
  // Paid at the delivery; the item's flight and its coins only show it.
  const int paid = gm.state.Earn(sellPrice);
  // This is the player's distance from the building, not the delivering character's: with the
  // player 10 or more units away, a worker's item is simply removed.
  if (playerDistance >= 10.0f) {
    if (stack)
      if (engine::Transform* top = stack->TopProp()) engine::Destroy(&top->gameObject());
    if (curLoadCapacity < total) ++curLoadCapacity;
  } else {
    // Counted here at once, before the item lands.
    if (stack && stack->PropTranslateToCost(transform().position(), paid))
      curLoadCapacity = SaturatingAdd(curLoadCapacity, 1);
    if (curLoadCapacity > total) curLoadCapacity = total;
  }
  BlockShowCheck();
  timer = 0.0f;
}
