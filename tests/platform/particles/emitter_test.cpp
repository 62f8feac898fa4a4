// Particle emitters: bursts and streams, when they count as stopped, the
// motion of their particles, and their independence from the game's random
// sequence.
#include <gtest/gtest.h>

#include "platform/particles/particles.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::ParticleEmitter;
using testing_support::TestWorld;

namespace {

constexpr float kDt = 1.0f / 60.0f;

ParticleEmitter* MakeBurst(engine::World& w, int count, float lifetime) {
  // Configured while inactive, as prefab data would be, so that nothing plays
  // before the settings are in.
  GameObject* o = w.CreateObject("DirtBurst");
  o->SetActive(false);
  auto* e = o->AddComponent<ParticleEmitter>();
  e->playOnEnable = false;
  e->burstCount = count;
  e->lifetime = lifetime;
  e->duration = 0.1f;
  e->rate = 0;
  o->SetActive(true);
  return e;
}

}  // namespace

// A burst reports playing from the moment it is played (so that whoever waits
// for it to stop does not see it stopped before it began) until its last
// particle has died.
TEST(ParticleEmitter, BurstStopsAfterItsLifetime) {
  TestWorld w(kDt);
  ParticleEmitter* e = MakeBurst(w.world(), 12, 0.5f);
  EXPECT_TRUE(e->isStopped());
  e->Play();
  EXPECT_TRUE(e->isPlaying());
  EXPECT_EQ(e->particles().size(), 12u);
  w.Run(0.45f);
  EXPECT_FALSE(e->isStopped());
  EXPECT_FALSE(e->isEmitting());
  EXPECT_EQ(e->particles().size(), 12u);
  w.Run(0.1f);
  EXPECT_TRUE(e->isStopped());
  EXPECT_TRUE(e->particles().empty());
}

TEST(ParticleEmitter, PlayOnEnableStartsAtCreation) {
  TestWorld w(kDt);
  GameObject* o = w->SpawnFromJson(engine::Json::parse(R"({"name": "Fx",
      "components": [{"type": "ParticleEmitter", "burstCount": 5, "lifetime": 0.2,
                      "duration": 0.1, "shape": 0, "color": [1, 0, 0, 1]}]})"));
  auto* e = o->GetComponent<ParticleEmitter>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isPlaying());
  ASSERT_EQ(e->particles().size(), 5u);
  EXPECT_EQ(e->shape, engine::ParticleShape::Quad);
  EXPECT_EQ(e->particles()[0].color, glm::vec4(1, 0, 0, 1));
  w.Run(0.3f);
  EXPECT_TRUE(e->isStopped());
}

// A looping stream never stops by itself; Stop() ends emission and the
// emitter reports stopped once the particles in flight have died.
TEST(ParticleEmitter, LoopingStreamStopsOnlyWhenToldAndDrained) {
  TestWorld w(kDt);
  ParticleEmitter* e = MakeBurst(w.world(), 0, 0.3f);
  e->loop = true;
  e->burstCount = 0;
  e->rate = 60;
  e->duration = 0.5f;
  e->Play();
  w.Run(5.0f);
  EXPECT_TRUE(e->isEmitting());
  EXPECT_NEAR(double(e->particles().size()), 18.0, 2.0);  // rate x lifetime
  e->Stop();
  EXPECT_FALSE(e->isStopped());
  w.Run(0.2f);
  EXPECT_FALSE(e->isStopped());
  w.Run(0.15f);
  EXPECT_TRUE(e->isStopped());
}

// A stream emits `rate` a second for one cycle, capped at maxParticles.
TEST(ParticleEmitter, RateAndCapBoundTheCount) {
  struct Case {
    float rate;
    int cap;
    int want;
  };
  for (Case c : {Case{50, 500, 55}, Case{200, 500, 205}, Case{200, 40, 40}}) {
    SCOPED_TRACE(c.rate);
    TestWorld w(kDt);
    ParticleEmitter* e = MakeBurst(w.world(), 5, 10.0f);
    e->rate = c.rate;
    e->duration = 1.0f;
    e->maxParticles = c.cap;
    e->Play();
    w.Run(1.5f);
    EXPECT_NEAR(double(e->particles().size()), double(c.want), 1.0);
    EXPECT_FALSE(e->isEmitting());
  }
}

// Straight up at speed 5 under gravity: each particle follows the ballistic
// curve, keeps its size and fades out towards the end of its life.
TEST(ParticleEmitter, ParticlesFlyUnderGravityAndFade) {
  TestWorld w(kDt);
  ParticleEmitter* e = MakeBurst(w.world(), 3, 1.0f);
  e->gameObject().transform().SetPosition({2, 1, 0});
  e->spreadAngle = 0;
  e->speed = 5;
  e->size = 0.2f;
  e->gravity = 1;
  e->Play();
  w.Run(0.5f);
  ASSERT_EQ(e->particles().size(), 3u);
  for (const engine::Particle& p : e->particles()) {
    EXPECT_NEAR(p.position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 1.0f + 5 * 0.5f - 0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_NEAR(p.velocity.y, 5 - 9.81f * 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(p.size, 0.2f);
    EXPECT_FLOAT_EQ(p.color.w, 1.0f);
  }
  w.Run(0.4f);
  for (const engine::Particle& p : e->particles()) EXPECT_LT(p.color.w, 0.5f);
}

TEST(ParticleEmitter, SpreadAngleBoundsTheDirections) {
  TestWorld w(kDt);
  ParticleEmitter* e = MakeBurst(w.world(), 200, 1.0f);
  e->spreadAngle = 30;
  e->gravity = 0;
  e->speed = 1;
  e->speedSpread = 0;
  e->Play();
  float widest = 0;
  for (const engine::Particle& p : e->particles()) {
    const float angle = glm::degrees(std::acos(std::clamp(p.velocity.y, -1.0f, 1.0f)));
    EXPECT_LE(angle, 30.01f);
    widest = std::max(widest, angle);
  }
  EXPECT_GT(widest, 20.0f) << "directions fill the cone";
}

TEST(ParticleEmitter, TimeScaleZeroFreezesParticles) {
  TestWorld w(kDt);
  ParticleEmitter* e = MakeBurst(w.world(), 4, 0.5f);
  e->Play();
  w.Run(0.1f);
  const glm::vec3 at = e->particles()[0].position;
  engine::Time::SetTimeScale(0);
  w.Run(2.0f);
  EXPECT_EQ(e->particles().size(), 4u);
  EXPECT_EQ(e->particles()[0].position, at);
  EXPECT_FALSE(e->isStopped());
}

// Effects draw from their own generator: the game's random sequence is the
// same with or without them, and a fixed seed repeats an effect exactly.
TEST(ParticleEmitter, OwnRandomnessLeavesTheGameSequenceAlone) {
  auto run = [](bool withEffect) {
    TestWorld w(kDt, 42);
    if (withEffect) {
      ParticleEmitter* e = MakeBurst(w.world(), 50, 1.0f);
      e->spreadAngle = 180;
      e->speedSpread = 1;
      e->Play();
      w.Frames(5);
    }
    return engine::Random::Range(0, 1000000);
  };
  EXPECT_EQ(run(false), run(true));

  auto positions = [](uint32_t seed) {
    TestWorld w(kDt);
    ParticleEmitter* e = MakeBurst(w.world(), 10, 1.0f);
    e->seed = seed;
    e->spreadAngle = 180;
    e->Play();
    w.Frames(10);
    std::vector<glm::vec3> out;
    for (const engine::Particle& p : e->particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(positions(7), positions(7));
  EXPECT_NE(positions(7), positions(8));
}

TEST(ParticleEmitter, DisablingClearsAndReplayStartsAfresh) {
  TestWorld w(kDt);
  ParticleEmitter* e = MakeBurst(w.world(), 6, 1.0f);
  e->Play();
  w.Frames(3);
  e->gameObject().SetActive(false);
  EXPECT_TRUE(e->isStopped());
  EXPECT_TRUE(e->particles().empty());
  e->gameObject().SetActive(true);  // playOnEnable is off
  EXPECT_TRUE(e->isStopped());
  e->Play();
  EXPECT_EQ(e->particles().size(), 6u);
}
