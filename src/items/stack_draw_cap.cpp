/*
 * Once per frame, after the updates, moves the load label to the top of the drawn part of the
 * backpack and switches off the renderers of items in higher slots. The slots come from the
 * PropStack beside it, the load from the Player above it. The update only hides; showing an item
 * again is left to callers of ShowItem.
 */
#include "items/stack_draw_cap.h"

#include <algorithm>

#include "characters/player.h"
#include "items/prop.h"
#include "items/prop_stack.h"
#include "platform/render/render.h"

QUARRY_COMPONENT(StackDrawCap);

void StackDrawCap::ShowItem(engine::GameObject& item, bool on) {
  for (auto* r : item.GetComponentsInChildren<engine::MeshRenderer>(true))
    if (r->enabled() != on) r->SetEnabled(on);
}

void StackDrawCap::OnStart() {
  // Read before the first late update moves the label, since this height is its lower limit from
  // then on.
  if (engine::GameObject* l = label.get()) labelRest = l->transform().localPosition().y;
}

void StackDrawCap::OnLateUpdate() {
  PropStack* stack = GetComponent<PropStack>();
  if (!stack) return;
  if (engine::GameObject* l = label.get()) {
    const long perSlotLayer =
        std::max(1L, long(stack->stackWidth) * long(std::max(stack->stackLength, 1)));
    const Player* carrier = gameObject().GetComponentInParent<Player>();
    const long load = carrier ? std::max(carrier->curLoadCapacity, 0) : 0;
    // Rounds up to whole layers: a load of 5 with 2 x 2 slots per layer gives (5 + 3) / 4 = 2
    // layers, capped at drawnLayers.
    const long layers =
        std::min<long>((load + perSlotLayer - 1) / perSlotLayer, std::max(0, drawnLayers));
    glm::vec3 p = l->transform().localPosition();
    const float top = transform().localPosition().y + float(layers) * stack->stackGap + labelGap;
    p.y = std::max(labelRest, top);
    l->transform().SetLocalPosition(p);
  }
  const long perLayer =
      std::max(1L, long(stack->stackWidth) * long(std::max(stack->stackLength, 1)));
  // With 6 drawn layers of 2 x 2 slots, hiding starts at slot index 24.
  const long firstHidden = std::max(0L, long(drawnLayers)) * perLayer;
  const long n = long(stack->slots.size());
  // Slots below the cap never hide what they hold; only the ones above are
  // walked, and only up to the last filled one.
  for (long i = firstHidden; i < n; ++i) {
    engine::GameObject* slot = stack->slots[size_t(i)].get();
    if (!slot) continue;
    if (slot->transform().childCount() == 0) break;  // filled from the first slot up
    for (engine::Transform* child : slot->transform().children())
      if (child->gameObject().GetComponent<Prop>()) ShowItem(child->gameObject(), false);
  }
}
