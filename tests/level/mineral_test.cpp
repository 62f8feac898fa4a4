/*
 * Follows a block from being buried with items to being dug, destroyed and emptied, and then
 * checks the burst and the component that removes finished effects. Most tests call the overlap
 * handlers directly or set isDug, which fixes who digs and in which order; one leaves the overlaps
 * to the physics step. Digging only marks the block, and the next frame destroys it and frees its
 * items. Blocks and items vanish during frames, so tests that look at them afterwards hold
 * handles.
 */
#include "level/mineral.h"

#include <gtest/gtest.h>

#include "level/dirt_effect.h"
#include "level/level_fixture.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/heard_sounds.h"

namespace {

using level_test::Children;
using level_test::LevelScene;

// A laid-out level with a player tag, one frame in (the blocks have buried
// their items).
struct Pit {
  LevelScene s;
  Level1* level;
  explicit Pit(int minItems = 1, int maxItems = 1) {
    // The scene's constructor resets and initialises the services, so the tuning is changed after
    // it and before the frame in which the blocks bury their items. Equal bounds fix the number of
    // items per block.
    GameManager::Instance().tuning.minInitNum = minItems;
    GameManager::Instance().tuning.maxInitNum = maxItems;
    level = s.MakeLevel();
    // Five units out on both axes, well clear of the 2 x 2 pit, so this object cannot touch a
    // block.
    s.MakePlayerTag({5, 0, 5});
    s.Frame();
  }
  // The index counts the blocks still in the current layer, so it shifts when one is destroyed and
  // means another layer after the level deepens. It must be below the child count.
  engine::GameObject* Block(int i) const {
    return Children(level->curMineralLayer.get())[size_t(i)];
  }
  Mineral* MineralOf(int i) const { return Block(i)->GetComponent<Mineral>(); }
  int Bursts() { return int(s.world().FindComponents<DirtEffect>().size()); }
};

TEST(Mineral, BlocksAreOneLayerHighAndBuryItemsUnderTheLevel) {
  Pit pit;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* b = pit.Block(i);
    // The template's block is 1 high, so the level must have scaled it to the layer height.
    EXPECT_FLOAT_EQ(b->transform().localScale().y, 0.25f);
    Mineral* m = pit.MineralOf(i);
    ASSERT_EQ(m->propInDirt.size(), 1u);
    Prop* p = m->propInDirt[0].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->propType, m->mineralType);
    EXPECT_EQ(p->propState, EPropState::InDirt);
    EXPECT_TRUE(p->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(p->GetComponent<engine::Collider>()->enabled());
    // Children of the level, never of the layer, near the block's centre.
    EXPECT_EQ(p->transform().parent(), &pit.level->transform());
    glm::vec3 d = p->transform().position() - b->transform().position();
    // A quarter of the block's width of 1, so items stay within its middle half.
    EXPECT_LE(std::abs(d.x), 0.25f + 1e-5f);
    EXPECT_LE(std::abs(d.z), 0.25f + 1e-5f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
  }
}

TEST(Mineral, DefaultBoundsBuryNoneOrOneItem) {
  Pit pit(0, 1);
  int total = 0;
  for (int layer = 0; layer < 2; ++layer) {
    engine::GameObject* l =
        layer ? pit.level->downMineralLayer.get() : pit.level->curMineralLayer.get();
    for (engine::GameObject* b : Children(l)) {
      size_t n = b->GetComponent<Mineral>()->propInDirt.size();
      EXPECT_LE(n, 1u);
      total += int(n);
    }
  }
  // Compares the lists with all items in the world, so an item created but not listed by its block
  // would be noticed.
  EXPECT_EQ(total, int(pit.s.world().FindComponents<Prop>().size()));
}

TEST(Mineral, ActiveBlocksTurnIntoTriggersAndLowerOnesStaySolid) {
  Pit pit;
  // A trigger lets characters walk into the block and dig it, while the solid lower layer carries
  // them.
  for (engine::GameObject* b : Children(pit.level->curMineralLayer.get()))
    EXPECT_TRUE(b->GetComponent<engine::BoxCollider>()->isTrigger);
  for (engine::GameObject* b : Children(pit.level->downMineralLayer.get()))
    EXPECT_FALSE(b->GetComponent<engine::BoxCollider>()->isTrigger);
}

TEST(Mineral, TwoCharactersInOneStepMakeOneBurstAndOneRelease) {
  Pit pit;
  auto a = pit.s.MakeCharacter("A", {-0.5f, 0, -0.5f});
  auto b = pit.s.MakeCharacter("B", {-0.5f, 0, -0.5f});
  Mineral* m = pit.MineralOf(0);
  // Handles, because the block is destroyed below and only a handle can tell that it is gone.
  engine::Handle<Prop> item = m->propInDirt[0];
  engine::Handle<engine::GameObject> block = pit.Block(0);

  // Two direct calls without a frame between them imitate two characters touching the block in one
  // physics step. The second finds isDug already set and must add no further burst.
  m->OnOverlapStay(*a.mover);
  m->OnOverlapStay(*b.mover);
  EXPECT_TRUE(m->isDug);
  EXPECT_EQ(pit.Bursts(), 1);
  glm::vec3 burstAt = pit.s.world().FindComponent<DirtEffect>()->transform().position();
  EXPECT_EQ(burstAt, block->transform().position());

  pit.s.Frame();  // destroyed on the block's next frame, released at its end
  EXPECT_FALSE(block);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->propState, EPropState::InFreedom);
  EXPECT_FALSE(item->GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_TRUE(item->GetComponent<engine::Collider>()->enabled());
  EXPECT_EQ(pit.Bursts(), 1);
  // The release impulse of (0, 4, 0) on a unit mass.
  EXPECT_NEAR(item->GetComponent<engine::Rigidbody>()->velocity().y, 4.0f, 0.5f);
}

// The player hears each of its digs once; workers dig unheard.
TEST(Mineral, APlayerDigIsHeardOnceAndAWorkerDigNotAtAll) {
  Pit pit;
  testing_support::HeardSounds sound(pit.s.world());
  auto player = pit.s.MakeCharacter("Player", {-0.5f, 0, -0.5f});
  auto worker = pit.s.MakeCharacter("Worker", {0.5f, 0, -0.5f});
  // The brain is what marks this character as a worker; otherwise it is built just like the
  // player.
  worker.player->GiveBrain();
  // Three touches of the same block count as one dig, since only the first finds it undug.
  for (int step = 0; step < 3; ++step) pit.MineralOf(0)->OnOverlapStay(*player.mover);
  EXPECT_EQ(sound.Heard(), (std::map<std::string, int>{{"Dig", 1}}));
  sound.Clear();
  pit.MineralOf(1)->OnOverlapStay(*worker.mover);
  EXPECT_TRUE(pit.MineralOf(1)->isDug);
  EXPECT_TRUE(sound.Heard().empty());
}

TEST(Mineral, DiggingThroughAFragmentShowsNoBurst) {
  Pit pit;
  auto a = pit.s.MakeCharacter("A", {0.5f, 0, -0.5f});
  engine::GameObject* block = pit.Block(1);
  engine::Handle<Prop> item = pit.MineralOf(1)->propInDirt[0];
  engine::GameObject* frag = Children(block)[0];
  // The fragment passes the dig on to its parent block, which is marked as dug without a burst.
  frag->GetComponent<DirtFrags>()->OnOverlapStay(*a.mover);
  EXPECT_TRUE(pit.MineralOf(1)->isDug);
  pit.s.Frame();
  EXPECT_EQ(pit.Bursts(), 0);
  EXPECT_EQ(pit.level->curMineralLayer->transform().childCount(), 3);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->propState, EPropState::InFreedom);
}

// A character caught inside the floor (the layer under the current one)
// must not dig it from there: that leaves a hole the miner falls through.
TEST(Mineral, ACharacterInsideTheFloorLeavesItWholeButDigsTheCurrentLayer) {
  Pit pit;
  engine::GameObject* floor = pit.level->downMineralLayer.get();
  // The mover's centre is 0.4 above its object, so the object is lowered by 0.4 to put that centre
  // in the middle of the floor block.
  const glm::vec3 inFloor = Children(floor)[0]->transform().position() - glm::vec3(0, 0.4f, 0);
  pit.s.MakeCharacter("Worker", inFloor).player->GiveBrain();
  pit.s.Frames(3);
  EXPECT_EQ(floor->transform().childCount(), 4);
  for (engine::GameObject* b : Children(floor)) EXPECT_FALSE(b->GetComponent<Mineral>()->isDug);

  // The same overlap with a block of the current layer digs it.
  engine::GameObject* layer = pit.level->curMineralLayer.get();
  // Counted only after the first three frames. The worker's mover is 0.8 high around y = -0.25 and
  // so reaches up to 0.15, into the current layer, where it may already have dug the block above
  // it.
  const int left = layer->transform().childCount();
  // The last block is in the corner opposite to the worker's, so the digger meets a block of its
  // own.
  const glm::vec3 inLayer = Children(layer).back()->transform().position();
  pit.s.MakeCharacter("Digger", inLayer - glm::vec3(0, 0.4f, 0)).player->GiveBrain();
  pit.s.Frames(3);
  EXPECT_EQ(layer->transform().childCount(), left - 1);
  // The digger's mover reaches down to -0.4 and overlaps the floor as well, yet the floor stays
  // whole.
  EXPECT_EQ(floor->transform().childCount(), 4);
}

TEST(Mineral, OnlyCharactersDig) {
  Pit pit;
  engine::GameObject* rock = pit.s.world().CreateObject("Rock");
  auto* box = rock->AddComponent<engine::BoxCollider>();
  // Both ways into a dig are tried, the block's own handler and the one of its fragment.
  pit.MineralOf(0)->OnOverlapStay(*box);
  Children(pit.Block(0))[0]->GetComponent<DirtFrags>()->OnOverlapStay(*box);
  EXPECT_FALSE(pit.MineralOf(0)->isDug);
  EXPECT_EQ(pit.Bursts(), 0);
}

TEST(Mineral, ItemsGoneBeforeTheReleaseAreSkipped) {
  Pit pit;
  Mineral* m = pit.MineralOf(2);
  // The block still lists this item when it is released, so the release has to cope with an entry
  // whose object is gone.
  engine::Destroy(&m->propInDirt[0]->gameObject());
  m->isDug = true;
  pit.s.Frame();
  pit.s.Frame();
  EXPECT_EQ(pit.level->curMineralLayer->transform().childCount(), 3);
}

TEST(Mineral, DugOutLayerCountsNoChildrenWhileItsItemsLieAround) {
  Pit pit;
  // Setting the flag directly skips the burst; the next frame then treats the blocks like any dug
  // ones.
  for (int i = 0; i < 4; ++i) pit.MineralOf(i)->isDug = true;
  engine::GameObject* emptied = pit.level->curMineralLayer.get();
  pit.s.Frame();
  EXPECT_EQ(emptied->transform().childCount(), 0);
  int free = 0;
  // The search starts at the level because items are its children and outlast their blocks. It
  // also finds those still buried in the lower layer, so only freed ones are counted: four blocks
  // with one item each.
  for (Prop* p : pit.level->gameObject().GetComponentsInChildren<Prop>())
    free += p->propState == EPropState::InFreedom;
  EXPECT_EQ(free, 4);
  pit.s.Frame();
  EXPECT_EQ(pit.level->curMineralLayerCount, 1);
}

TEST(Mineral, CoinLayerBlocksShowCoinDirtAndBuryCoins) {
  Pit pit;
  pit.level->curMineralLayerCount = 24;
  for (int i = 0; i < 4; ++i) pit.MineralOf(i)->isDug = true;
  pit.s.Frames(3);  // deepen, then the new layer's first frame
  ASSERT_EQ(pit.level->curMineralLayerCount, 25);
  auto coinMat = GameManager::Instance().coinDirtMaterial;
  ASSERT_NE(coinMat, nullptr);
  for (engine::GameObject* b : Children(pit.level->downMineralLayer.get())) {
    auto* m = b->GetComponent<Mineral>();
    EXPECT_EQ(m->mineralType, EPropType::Coin);
    // Compares the material object itself, so a copy with the same colour would not pass.
    EXPECT_EQ(b->GetComponent<engine::MeshRenderer>()->sharedMaterial(), coinMat);
    ASSERT_EQ(m->propInDirt.size(), 1u);
    EXPECT_EQ(m->propInDirt[0]->propType, EPropType::Coin);
  }
}

TEST(DirtEffect, ClodsLeaveUpwardsAsParticlesAndTheBurstGoesAfterSixTenths) {
  Pit pit;
  auto a = pit.s.MakeCharacter("A", {0, 0, 0});
  // Taken after the character is made and before the dig, so any difference later could only come
  // from the burst.
  const size_t bodies = pit.s.world().System<engine::PhysicsWorld>().bodyCount();
  pit.MineralOf(3)->OnOverlapStay(*a.mover);
  DirtEffect* burst = pit.s.world().FindComponent<DirtEffect>();
  ASSERT_NE(burst, nullptr);
  engine::Handle<engine::GameObject> obj = &burst->gameObject();
  EXPECT_FLOAT_EQ(obj->transform().localScale().y, 0.25f);
  const glm::vec3 at = obj->transform().position();
  // The emitter needs a frame before it has particles to look at.
  pit.s.Frame();
  const auto& clods = burst->GetComponent<engine::ParticleEmitter>()->particles();
  ASSERT_EQ(clods.size(), 3u);
  for (const engine::Particle& p : clods) {
    // Thrown straight up at 1.5 to 3.5 units a second, less a frame's fall.
    EXPECT_NEAR(p.velocity.x, 0.0f, 1e-6f);
    EXPECT_GE(p.velocity.y, 1.5f - 0.2f);
    EXPECT_LE(p.velocity.y, 3.5f);
    // Particles start about 0.05 above the burst and have risen for one frame, so at a speed of 3
    // the expected height is 0.05 + 3 / 60 = 0.1.
    EXPECT_NEAR(p.position.y - at.y, 0.05f + p.velocity.y / 60.0f, 0.05f);
    EXPECT_LT(glm::length(glm::vec2(p.position.x - at.x, p.position.z - at.z)), 0.3f);
  }
  // Nothing of it simulates as a body.
  EXPECT_EQ(pit.s.world().System<engine::PhysicsWorld>().bodyCount(), bodies);
  // With the frame above, about 0.52 seconds have passed, which is short of 0.6; another 0.15
  // makes about 0.67.
  pit.s.tw().Run(0.5f);
  EXPECT_TRUE(obj);
  pit.s.tw().Run(0.15f);
  EXPECT_FALSE(obj);
}

TEST(ParticleAutoDestruction, RemovesItselfOnceEveryEmitterHasStopped) {
  LevelScene s;
  engine::GameObject* empty = s.world().CreateObject("Empty");
  empty->AddComponent<ParticleAutoDestruction>();
  engine::Handle<engine::GameObject> emptyH = empty;
  // With no emitter under the object there is nothing to wait for, so it goes within one frame.
  s.Frame();
  EXPECT_FALSE(emptyH);

  engine::GameObject* fx = s.world().CreateObject("Fx");
  fx->AddComponent<ParticleAutoDestruction>();
  // The emitter is on a child, so the component has to look below its own object too.
  engine::GameObject* child = s.world().CreateObject("Sparks", &fx->transform());
  child->SetActive(false);  // set up before it plays
  auto* e = child->AddComponent<engine::ParticleEmitter>();
  e->burstCount = 3;
  e->lifetime = 0.3f;
  e->duration = 0.1f;
  child->SetActive(true);
  engine::Handle<engine::GameObject> fxH = fx;
  // Emission ends after 0.1 seconds, but particles that live 0.3 are still in the air at 0.2. By
  // 0.7 the last of them is gone and the object with it.
  s.tw().Run(0.2f);
  EXPECT_TRUE(fxH);
  s.tw().Run(0.5f);
  EXPECT_FALSE(fxH);
}

}  // namespace
