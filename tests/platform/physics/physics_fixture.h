// Helpers for physics tests: a world that runs one physics step per frame,
// builders for bodies and colliders, and a component that records callbacks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "support/test_world.h"

namespace physics_test {

using engine::BoxCollider;
using engine::CharacterMover;
using engine::Collider;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;

// One frame is exactly one fixed step.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : tw_(0.02f) {}

  engine::World& world() { return tw_.world(); }
  void Step(int n = 1) { tw_.Frames(n); }
  engine::PhysicsWorld& physics() { return world().System<engine::PhysicsWorld>(); }

  GameObject* Object(const std::string& name, glm::vec3 pos, GameObject* parent = nullptr) {
    GameObject* o = world().CreateObject(name, parent ? &parent->transform() : nullptr);
    o->transform().SetPosition(pos);
    return o;
  }
  BoxCollider* Box(GameObject* o, glm::vec3 size, bool trigger = false) {
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->SetTrigger(trigger);
    return b;
  }
  SphereCollider* Sphere(GameObject* o, float radius, bool trigger = false) {
    auto* s = o->AddComponent<SphereCollider>();
    s->radius = radius;
    s->SetTrigger(trigger);
    return s;
  }
  Rigidbody* Body(GameObject* o, bool kinematic, float mass = 1.0f) {
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->SetKinematic(kinematic);
    return rb;
  }
  // A static floor whose top face is at y = 0.
  GameObject* Floor(float half = 20.0f) {
    GameObject* f = Object("Floor", {0, -0.5f, 0});
    Box(f, {2 * half, 1, 2 * half});
    return f;
  }
  CharacterMover* Character(const std::string& name, glm::vec3 feet) {
    GameObject* o = Object(name, feet);
    auto* m = o->AddComponent<CharacterMover>();
    m->center = {0, 1, 0};
    m->radius = 0.5f;
    m->height = 2.0f;
    return m;
  }

  testing_support::TestWorld tw_;
};

// Counts the callbacks its object receives, and names the other side.
class Recorder : public engine::Component {
 public:
  int begins = 0, stays = 0, ends = 0, contacts = 0;
  std::vector<std::string> log;  // "begin:Other", "stay:Other", ...
  void OnOverlapBegin(Collider& other) override { Note(begins, "begin", other); }
  void OnOverlapStay(Collider& other) override { Note(stays, "stay", other); }
  void OnOverlapEnd(Collider& other) override { Note(ends, "end", other); }
  void OnContact(Collider& other) override { Note(contacts, "contact", other); }
  void Clear() {
    begins = stays = ends = contacts = 0;
    log.clear();
  }

 private:
  void Note(int& counter, const char* what, Collider& other) {
    ++counter;
    log.push_back(std::string(what) + ":" + other.gameObject().name);
  }
};

}  // namespace physics_test
