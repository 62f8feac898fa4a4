// The transform of a scene object: local position, rotation and scale, the
// ordered children, and world values derived on demand.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Keeps the world pose when `worldPositionStays`, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // nullptr when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();  // drawn over its siblings
  // A descendant by a path of names separated by '/', inactive ones included.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  Transform* root();

  // Local values.
  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  glm::vec3 localEulerAngles() const;  // degrees, each in [0, 360)
  void SetLocalPosition(glm::vec3 p);
  void SetLocalRotation(glm::quat q);
  void SetLocalEulerAngles(glm::vec3 degrees);
  void SetLocalScale(glm::vec3 s);

  // World values.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(glm::vec3 p);
  void SetRotation(glm::quat q);
  void SetEulerAngles(glm::vec3 degrees);
  void SetPositionAndRotation(glm::vec3 p, glm::quat q);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  void Translate(glm::vec3 worldDelta) { SetPosition(position() + worldDelta); }
  // Turns the forward axis toward `target` with `worldUp` as up.
  void LookAt(glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(glm::vec3 p) const;
  glm::vec3 InverseTransformPoint(glm::vec3 p) const;

  // Rises whenever the world pose of this transform changes, so systems that
  // mirror it (physics bodies, renderers) can tell whether to re-sync.
  uint32_t version() const {
    if (quiet_) Unquiet();
    return version_;
  }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void Detach();
  // Clears `quiet_` here and on every ancestor that has it.
  void Unquiet() const;

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool dirty_ = true;
  // Dirty, its version not read since it last rose, and the same for every
  // descendant: a pose change here has nothing left to tell anyone, so
  // MarkDirty stops at once instead of walking the subtree. A new transform
  // is quiet (nobody has read it); reading a version or the world matrix
  // ends it, up the line of ancestors.
  mutable bool quiet_ = true;
  uint32_t version_ = 1;
};

// Euler angles in degrees, applied in the order z, x, y (roll, pitch, yaw).
glm::quat QuatFromEuler(glm::vec3 degrees);
glm::vec3 EulerFromQuat(glm::quat q);
// A rotation whose forward axis (+z) points along `forward`.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0, 1, 0});

}  // namespace engine
