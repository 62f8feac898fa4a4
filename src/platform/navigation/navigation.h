// Navigation: a walkable mesh baked from a level's surface and obstacle boxes
// (Recast), and agents that walk their objects along paths on it (Detour).
//
// Authoring: put a NavSurface on each object whose box is walked on (its top
// face becomes walkable) and a NavObstacle on each object agents must walk
// around. At level set-up, call NavMesh::Bake(levelRoot): it collects the
// enabled surfaces and obstacles of active objects under that root, in world
// space at that moment. Baking the same root again replaces its mesh; a mesh
// goes away with its root object. Several roots (levels) may each have one;
// an agent uses the mesh nearest to it.
//
// Without an explicit Bake, an agent that finds no mesh where it stands bakes
// the surfaces enabled since the last bake: a baked root that gained surfaces
// is baked again, others under their highest ancestor that holds no baked
// root. So data alone works; baking at level set-up keeps that cost out of a
// later frame.
//
// Agents move in the animation phase of the frame on scaled time. An agent
// writes its object's world position (x and z along the path, y on the mesh
// surface plus `baseOffset`) and, with `updateRotation`, turns the object
// about the vertical axis to face where it walks.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/component.h"

namespace engine {

// A walkable box, in the local space of its object.
class NavSurface : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  static void Reflect(TypeBuilder<NavSurface>& t);
  void OnEnable() override;
};

// A box agents walk around, in the local space of its object.
class NavObstacle : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  static void Reflect(TypeBuilder<NavObstacle>& t);
};

struct NavBakeSettings {
  float cellSize = 0.15f;    // horizontal resolution, world units
  float cellHeight = 0.05f;  // vertical resolution
  float agentRadius = 0.3f;  // clearance kept from obstacles and edges
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.3f;   // highest step walked up
  float agentMaxSlope = 45.0f;  // degrees
};

namespace NavMesh {

// Bakes (or re-bakes) the mesh of `root`'s subtree in the current world.
// False when nothing walkable was found or the build failed (then the root
// has no mesh).
bool Bake(GameObject& root, const NavBakeSettings& settings = {});
// Drops the mesh of `root`, if any.
void Clear(GameObject& root);
bool HasMesh();
// The nearest point on any mesh within `maxDistance` of `p`.
bool SamplePosition(glm::vec3 p, float maxDistance, glm::vec3* out);
// The corner points of the path from `from` to the reachable point nearest
// `to` (both ends included). False when `from` is not near a mesh.
bool CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>* corners);
// Seconds the last bake took (wall-clock).
double lastBakeSeconds();

}  // namespace NavMesh

class NavAgent : public Component {
 public:
  // --- Settings (prefab data sets them) ---
  float speed = 3.5f;             // units per second along the path
  float angularSpeed = 720.0f;    // degrees per second while turning
  float stoppingDistance = 0.0f;  // arrives when this close to the end
  float baseOffset = 0.0f;        // height of the object's origin above the mesh
  bool updateRotation = true;
  // A pause switch: while set the agent keeps its path but does not move.
  bool isStopped = false;

  static void Reflect(TypeBuilder<NavAgent>& t);

  // Plans a path from where the object stands to `target`; a target off the
  // mesh or out of reach leads to the reachable point nearest it. False (and
  // no path) when the object is not near a mesh.
  bool SetDestination(glm::vec3 target);
  // Forgets the path; the agent stands still.
  void ResetPath();
  // Puts the object on the mesh point nearest `position`, without a path.
  bool Warp(glm::vec3 position);

  // True while the agent has a path to walk; false once it has arrived.
  bool hasPath() const { return hasPath_; }
  // The end of the current path (the reachable point nearest the target).
  glm::vec3 destination() const { return destination_; }
  // Path length left from the object to the end; 0 without a path.
  float remainingDistance() const;
  // The last frame's velocity (units per second).
  glm::vec3 velocity() const { return velocity_; }

  // One movement step by `dt` seconds (the navigation system calls it).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Replan(glm::vec3 from);

  std::vector<glm::vec3> corners_;
  glm::vec3 target_{0.0f};  // as asked, possibly off the mesh
  glm::vec3 destination_{0.0f};
  glm::vec3 velocity_{0.0f};
  glm::vec3 lastWritten_{0.0f};
  bool hasPath_ = false;
  bool wrote_ = false;
};

}  // namespace engine
