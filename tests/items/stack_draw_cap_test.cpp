// A backpack drawn no higher than its cap: the items above it are carried but
// not drawn, and one handed over from up there is seen on its flight.
#include "items/stack_draw_cap.h"

#include <gtest/gtest.h>

#include "items/item_fixture.h"

namespace {

using items_test::ItemScene;

bool Drawn(const engine::GameObject& item) {
  const auto* r = item.GetComponent<engine::MeshRenderer>();
  return r && r->enabled();
}

TEST(StackDrawCap, ItemsAboveTheCapAreCarriedUndrawnAndShowWhenTheyLeave) {
  ItemScene s;
  auto c = s.MakeCharacter();  // 2 x 2 slots a layer
  c.player->curAttribute.loadCapacity = 10;
  auto* cap = c.stack->gameObject().AddComponent<StackDrawCap>();
  cap->drawnLayers = 1;
  s.Frame();
  s.Fill(c, 6);
  ASSERT_EQ(c.stack->LoadedSlotNum(), 6);
  std::vector<bool> drawn;
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* slot = c.stack->slots[size_t(i)].get();
    ASSERT_EQ(slot->transform().childCount(), 1) << i;
    drawn.push_back(Drawn(slot->transform().GetChild(0)->gameObject()));
  }
  EXPECT_EQ(drawn, (std::vector<bool>{true, true, true, true, false, false}));

  engine::Handle<engine::GameObject> top = &c.stack->TopProp()->gameObject();
  ASSERT_TRUE(c.stack->PropTranslateToCost(glm::vec3(5, 0, 5), 1));
  s.Frame();
  ASSERT_TRUE(top);
  EXPECT_TRUE(Drawn(*top)) << "the flight to the delivery is seen";
}

}  // namespace
