// Particle emitters: bursts or streams of small quads or cubes, simulated on
// scaled game time. This component only simulates; the renderer reads
// `particles()` each frame and draws them.
//
// Emission: when played, an emitter emits `burstCount` particles at once and
// then `rate` particles a second for `duration` seconds; with `loop` it starts
// again after each `duration` (burst included) until Stop(). Each particle
// leaves the emitter's position in a random direction within `spreadAngle`
// degrees of the emitter's up axis (180 = any direction) at `speed` (+- a
// random `speedSpread`), falls with `gravity` x 9.81 units/s^2, lives
// `lifetime` seconds and fades out over its last third when `fadeOut` is set.
//
// Stopped: an emitter is stopped once it emits no more and its last particle
// has died; Stop() ends emission at once but lets living particles finish.
// Randomness comes from the emitter's own generator, so effects never shift
// the game's random sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/scene/component.h"

namespace engine {

enum class ParticleShape : int32_t { Quad = 0, Cube = 1 };

struct Particle {
  glm::vec3 position{0.0f};  // world units
  glm::vec3 velocity{0.0f};
  glm::quat rotation{1, 0, 0, 0};  // cubes tumble; quads face the camera
  glm::vec3 spin{0.0f};            // radians per second about each axis
  float size = 0.1f;               // edge length, world units
  glm::vec4 color{1.0f};           // alpha already faded
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleEmitter : public Component {
 public:
  // --- Settings (prefab data sets them) ---
  bool playOnEnable = true;
  bool loop = false;
  float duration = 1.0f;  // seconds of one emission cycle
  int burstCount = 10;    // emitted at the start of each cycle
  float rate = 0.0f;      // particles per second during a cycle
  int maxParticles = 500;
  float lifetime = 1.0f;
  float speed = 2.0f;
  float speedSpread = 0.0f;
  float size = 0.1f;
  float sizeSpread = 0.0f;
  glm::vec4 color{1.0f};
  float gravity = 1.0f;       // multiple of the usual 9.81 units/s^2 downwards
  float spreadAngle = 30.0f;  // degrees around the emitter's up axis
  bool fadeOut = true;
  ParticleShape shape = ParticleShape::Cube;
  // 0: a seed of its own from a running count; otherwise this fixed seed.
  uint32_t seed = 0;

  static void Reflect(TypeBuilder<ParticleEmitter>& t);

  // Starts a new emission cycle (living particles stay).
  void Play();
  // Ends emission; living particles finish their lives.
  void Stop();
  // Ends emission and removes every particle at once.
  void Clear();
  // Adds one particle as given (an effect that throws each one its own way),
  // while there is room under `maxParticles`.
  void Add(const Particle& p);
  bool isEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isStopped() const { return !isPlaying(); }

  // The living particles in world space, for drawing. Valid until the next
  // frame's animation phase; never keep a pointer into it.
  const std::vector<Particle>& particles() const { return particles_; }

  // One simulation step by `dt` seconds of scaled time (the particle system
  // calls it every frame for active emitters).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Emit(int count);
  float Random01();

  std::vector<Particle> particles_;
  bool emitting_ = false;
  float cycleTime_ = 0.0f;
  float emitDebt_ = 0.0f;  // fractional particles owed by `rate`
  uint32_t rng_ = 0;
};

// Every emitter of the world that is active and enabled, in the order they
// were enabled: what a renderer draws, without searching the scene.
class World;
void ForEachActiveEmitter(World& world, const std::function<void(const ParticleEmitter&)>& fn);

}  // namespace engine
