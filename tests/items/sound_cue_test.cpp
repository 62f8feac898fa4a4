// What the player hears of items: a coin, a pick-up and a delivery each play
// their clip once, and a worker doing the same is not heard.
#include <gtest/gtest.h>

#include "items/item_fixture.h"
#include "support/heard_sounds.h"

namespace {

using items_test::ItemScene;
using Heard = std::map<std::string, int>;

TEST(ItemSounds, CoinPickUpAndDeliveryEachPlayOnceForThePlayerOnly) {
  for (const char* tag : {"Player", "Worker"}) {
    ItemScene s;
    testing_support::HeardSounds sound(s.world());
    s.MakeDisplay();
    auto c = s.MakeCharacter(tag, tag);
    const bool heard = std::string(tag) == "Player";
    auto expect = [&](const char* clip) { return heard ? Heard{{clip, 1}} : Heard{}; };

    Prop* coin = s.MakeProp(EPropType::Coin, {0, 0, 0});
    Prop* stone = s.MakeProp(EPropType::Stone, {0, 0, 0});
    s.Frame();
    s.Touch(*coin, c);
    s.Touch(*coin, c);  // the same coin touched again in the frame pays nothing more
    EXPECT_EQ(sound.Heard(), expect("Coin")) << tag;

    sound.Clear();
    s.Touch(*stone, c);
    s.Frames(s.FramesFor(0.3f));
    EXPECT_EQ(sound.Heard(), expect("PickUp")) << tag;

    sound.Clear();
    ASSERT_TRUE(c.stack->PropTranslateToCost(glm::vec3(4, 0, 4), 3));
    s.Frames(s.FramesFor(0.3f));
    EXPECT_TRUE(sound.Heard().empty()) << "heard before the item landed";
    s.Frames(s.FramesFor(0.4f));
    EXPECT_EQ(sound.Heard(), expect("Delivery")) << tag;
  }
}

}  // namespace
