// Finding components by type: through bases at any offset of the object,
// interfaces, and types an object does not have, over many lookups.
#include <gtest/gtest.h>

#include <utility>

#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::Component;
using engine::GameObject;
using testing_support::TestWorld;

namespace {

// Not a component: a second base puts it at a non-zero offset in the object.
class Scored {
 public:
  virtual ~Scored() = default;
  virtual int score() const = 0;
  int padding[5] = {};
};

class Base : public Component {
 public:
  int base = 1;
};

class Coin : public Base, public Scored {
 public:
  int score() const override { return 10; }
};
QUARRY_COMPONENT(Coin);

class Gem : public Scored, public Base {
 public:
  int score() const override { return 50; }
};
QUARRY_COMPONENT(Gem);

class Plain : public Component {};
QUARRY_COMPONENT(Plain);

// Many distinct types to look for, past what the cache keeps inline.
template <int N>
class Probe : public Component {};

template <int... N>
int CountFound(const GameObject* o, std::integer_sequence<int, N...>) {
  return (0 + ... + (o->GetComponent<Probe<N>>() != nullptr ? 1 : 0));
}

}  // namespace

TEST(Lookup, CastsThroughEveryBaseAndMissesWhatIsNotThere) {
  TestWorld tw;
  GameObject* a = tw->CreateObject("A");
  GameObject* b = tw->CreateObject("B", &a->transform());
  auto* plain = a->AddComponent<Plain>();
  auto* coin = a->AddComponent<Coin>();
  auto* gem = b->AddComponent<Gem>();
  // Twice each: the first lookup of a pair of types fills the cache, the
  // second reads it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->GetComponent<Coin>(), coin);
    EXPECT_EQ(a->GetComponent<Base>(), static_cast<Base*>(coin));
    EXPECT_EQ(a->GetComponent<Scored>(), static_cast<Scored*>(coin));
    EXPECT_EQ(a->GetComponent<Scored>()->score(), 10);
    EXPECT_EQ(a->GetComponent<Component>(), plain);
    EXPECT_EQ(a->GetComponent<Gem>(), nullptr);
    EXPECT_EQ(b->GetComponent<Scored>(), static_cast<Scored*>(gem));
    EXPECT_EQ(b->GetComponent<Scored>()->score(), 50);
    EXPECT_EQ(b->GetComponent<Base>(), static_cast<Base*>(gem));
    EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Gem>(), gem);
    EXPECT_EQ(b->GetComponentInParent<Coin>(), coin);
    std::vector<Scored*> all = a->GetComponentsInChildren<Scored>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], static_cast<Scored*>(coin));
    EXPECT_EQ(all[1], static_cast<Scored*>(gem));
  }
  // Lookups of many more target types than usual.
  auto* early = a->AddComponent<Probe<3>>();
  auto* late = a->AddComponent<Probe<150>>();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(CountFound(a, std::make_integer_sequence<int, 160>{}), 2);
    EXPECT_EQ(a->GetComponent<Probe<3>>(), early);
    EXPECT_EQ(a->GetComponent<Probe<150>>(), late);
    EXPECT_EQ(b->GetComponent<Probe<150>>(), nullptr);
  }
  // A clone's components are found the same way.
  GameObject* copy = tw->Instantiate(a);
  ASSERT_NE(copy->GetComponent<Scored>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Scored>()->score(), 10);
  EXPECT_EQ(copy->GetComponentInChildren<Gem>()->score(), 50);
}
