// The backpack's per-frame answers (a slot holds an item, the stack's count)
// are kept between frames while nothing below them changes. Every change that
// a fresh search would see must show at once, before any frame has passed:
// items leaving, moving between backpacks, destroyed, deactivated, slots
// moved or relisted, and clones of whole characters.
#include <gtest/gtest.h>

#include <functional>

#include "items/item_fixture.h"

namespace {

using items_test::Character;
using items_test::ItemScene;

// What the slot's and the stack's answers must be, searched afresh.
bool FreshHolds(const engine::GameObject& slot) {
  // Only the first Prop found decides, so a doomed item in front hides a live one behind it. A
  // destroyed object can still be found until the end of the frame; destroyPending makes it count
  // as gone at once.
  const Prop* p = slot.GetComponentInChildren<Prop>();
  return p && !p->gameObject().destroyPending();
}
// Counts slots, not items: two items in one slot add 1, and empty handles add nothing.
int FreshCount(const PropStack& stack) {
  int n = 0;
  for (const auto& h : stack.slots)
    if (const engine::GameObject* slot = h.get())
      if (FreshHolds(*slot)) ++n;
  return n;
}

void ExpectFresh(const PropStack& stack, const char* when) {
  EXPECT_EQ(stack.LoadedSlotNum(), FreshCount(stack)) << when;
  for (const auto& h : stack.slots) {
    const engine::GameObject* slot = h.get();
    if (!slot) continue;
    if (const auto* c = slot->GetComponent<PropContainer>()) {
      EXPECT_EQ(c->HoldsProp(), FreshHolds(*slot)) << when << ": " << slot->name;
    }
  }
}

engine::GameObject& Slot(const Character& c, int k) {
  return *c.stack->slots[size_t(k)].get();
}
engine::GameObject& ItemIn(const Character& c, int k) {
  return Slot(c, k).transform().GetChild(0)->gameObject();
}

struct Case {
  const char* name;
  std::function<void(ItemScene&, Character&, Character&)> change;
};

TEST(PropStackCache, EveryChangeBelowABackpackShowsAtOnce) {
  // Fill has put a's items in slots 0 to 2 and b's in slot 0; the cases choose their indexes by
  // that, and reach up to slot 9.
  const Case cases[] = {
      {"item leaves its slot",
       [](ItemScene&, Character& a, Character&) {
         ItemIn(a, 2).transform().SetParent(nullptr, true);
       }},
      {"item moves to another backpack",
       [](ItemScene&, Character& a, Character& b) {
         // Slot 0 of b is already filled, so a falls from 3 to 2 while b stays at 1 with two items
         // in one slot.
         ItemIn(a, 1).transform().SetParent(&Slot(b, 0).transform(), true);
       }},
      {"item moves to a free slot of its own backpack",
       [](ItemScene&, Character& a, Character&) {
         // The count stays at 3; only the answers of slots 0 and 7 change.
         ItemIn(a, 0).transform().SetParent(&Slot(a, 7).transform(), true);
       }},
      {"item destroyed",
       [](ItemScene&, Character& a, Character&) { engine::Destroy(&ItemIn(a, 2)); }},
      {"item deactivated",
       [](ItemScene&, Character& a, Character&) { ItemIn(a, 1).SetActive(false); }},
      {"item's Prop destroyed alone",
       [](ItemScene& s, Character& a, Character&) {
         // The object itself is not pending destruction, so the fresh search would still accept
         // it. The frame lets the component go before the answers are compared.
         engine::Destroy(ItemIn(a, 0).GetComponent<Prop>());
         s.Frame();
       }},
      {"a Prop given to an object made in an empty slot",
       [](ItemScene& s, Character& a, Character&) {
         // The object enters the slot without a Prop, so the answer has to change when the
         // component is added, not when the child arrives.
         engine::GameObject* o = s.world().CreateObject("Loose", &Slot(a, 5).transform());
         o->AddComponent<Prop>();
       }},
      {"backpack deactivated",
       [](ItemScene&, Character& a, Character&) { a.stack->gameObject().SetActive(false); }},
      {"character deactivated",
       [](ItemScene&, Character& a, Character&) { a.object->SetActive(false); }},
      {"filled slot taken out of the backpack, then emptied",
       [](ItemScene&, Character& a, Character&) {
         // The slot stays in the list after leaving the hierarchy and still counts, so a change
         // outside the backpack's own subtree must be seen too.
         Slot(a, 1).transform().SetParent(nullptr, true);
         ItemIn(a, 1).transform().SetParent(nullptr, true);
       }},
      {"empty slot taken out of the backpack, then filled",
       [](ItemScene& s, Character& a, Character&) {
         Slot(a, 6).transform().SetParent(nullptr, true);
         // Answers may be renewed in this frame, with the slot already outside; filling it
         // afterwards must still show.
         s.Frame();
         ItemIn(a, 0).transform().SetParent(&Slot(a, 6).transform(), true);
       }},
      {"slot list relisted", [](ItemScene&, Character& a,
                                Character& b) { std::swap(a.stack->slots[0], b.stack->slots[9]); }},
      {"slot list cut short",
       [](ItemScene&, Character& a, Character&) { a.stack->slots.resize(1); }},
      {"a doomed item moved before a live one",
       [](ItemScene&, Character& a, Character&) {
         // Slot 2 ends up with the doomed item first and the live one second. It therefore reads
         // as empty until the doomed one is gone, and as filled from then on.
         engine::GameObject& doomed = ItemIn(a, 2);
         ItemIn(a, 1).transform().SetParent(&Slot(a, 2).transform(), true);
         engine::Destroy(&doomed);
         doomed.transform().SetAsLastSibling();
         Slot(a, 2).transform().GetChild(1)->SetAsFirstSibling();
       }},
      {"slot destroyed",
       [](ItemScene&, Character& a, Character&) { engine::Destroy(&Slot(a, 0)); }},
      {"flags of idle slots written from outside",
       [](ItemScene&, Character& a, Character&) {
         // Both flags are set to the opposite of the truth. HoldsProp must not believe them, and
         // the later frames must put them right.
         Slot(a, 9).GetComponent<PropContainer>()->isContaining = true;
         Slot(a, 0).GetComponent<PropContainer>()->isContaining = false;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ItemScene s;
    Character a = s.MakeCharacter("A", "Player");
    Character b = s.MakeCharacter("B", "Worker", 50, {5, 0, 0});
    s.Frame();
    s.Fill(a, 3);
    s.Fill(b, 1);
    // These calls also make the stacks work out answers they can keep, so that a stale one would
    // show after the change.
    ExpectFresh(*a.stack, "before");
    ExpectFresh(*b.stack, "before");
    k.change(s, a, b);
    ExpectFresh(*a.stack, "at once");
    ExpectFresh(*b.stack, "at once");
    s.Frame();
    ExpectFresh(*a.stack, "a frame later");
    ExpectFresh(*b.stack, "a frame later");
    // The flags follow by the next frame (objects destroyed at the end of
    // the last one are gone only now).
    s.Frame();
    for (const Character* c : {&a, &b}) {
      for (const auto& h : c->stack->slots) {
        const engine::GameObject* slot = h.get();
        const auto* pc = slot ? slot->GetComponent<PropContainer>() : nullptr;
        // A destroyed slot gives a null handle, and slots under a deactivated backpack or
        // character are not held to the flag rule.
        if (pc && slot->activeInHierarchy()) {
          EXPECT_EQ(pc->isContaining, FreshHolds(*slot)) << slot->name;
        }
      }
    }
  }
}

// A clone's slots are its own: items taken from one backpack leave the
// other's answers as they were.
TEST(PropStackCache, ClonedCharactersCountTheirOwnBackpacks) {
  ItemScene s;
  Character a = s.MakeCharacter("A", "Player");
  s.Frame();
  s.Fill(a, 3);
  // Asked before cloning, so the copy is made from a stack that has already answered.
  ASSERT_EQ(a.stack->LoadedSlotNum(), 3);
  engine::GameObject* copy = s.world().Instantiate(a.object);
  auto* copied = copy->GetComponentInChildren<PropStack>();
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->slots[0].get(), a.stack->slots[0].get());
  EXPECT_EQ(copied->LoadedSlotNum(), 3);
  ExpectFresh(*copied, "cloned");
  copied->slots[2]->transform().GetChild(0)->SetParent(nullptr, true);
  EXPECT_EQ(copied->LoadedSlotNum(), 2);
  EXPECT_EQ(a.stack->LoadedSlotNum(), 3);
  // The item still exists until the end of the frame, but the original must drop to 2 at once
  // while the clone keeps its own 2.
  engine::Destroy(&ItemIn(a, 0));
  EXPECT_EQ(a.stack->LoadedSlotNum(), 2);
  EXPECT_EQ(copied->LoadedSlotNum(), 2);
  s.Frame();
  ExpectFresh(*a.stack, "a frame later");
  ExpectFresh(*copied, "a frame later");
}

}  // namespace
