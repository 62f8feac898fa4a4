/*
 * Turns local position, rotation and scale into world values, and keeps the links between parents
 * and children. The local setters store a value and call MarkDirty, which marks the subtree;
 * localToWorldMatrix rebuilds a marked matrix on the next read, bringing its ancestors up to date
 * first. World setters convert their argument into the parent's space and hand it to the local
 * setters. SetParent reads the world pose, swaps the links, restores the pose if asked, and then
 * passes changes of root status and activity on to the world.
 */
#include "platform/scene/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {

// The rightmost factor acts first. Degrees (0, 90, 0) give a rotation that takes +z to +x.
glm::quat QuatFromEuler(glm::vec3 d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 EulerFromQuat(glm::quat q) {
  // Inverse of QuatFromEuler (y * x * z order).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm indexes a matrix as column, then row. For y * x * z the third column is (sin y cos x, -sin
  // x, cos y cos x), so x comes from its middle entry and y from the other two.
  float sx = -m[2][1];
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x near 90 or -90 degrees cos x vanishes, and y and z turn about the same axis. The
    // whole turn is given to y and z is set to 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative angle such as
    // -0.000001 rounds to 360 when 360 is added; the last test folds that back to 0 to keep the
    // range half open.
    deg[i] = std::fmod(deg[i], 360.0f);
    if (deg[i] < 0) deg[i] += 360.0f;
    if (deg[i] >= 359.9999f) deg[i] = 0.0f;
  }
  return deg;
}

// Builds the axes right, up and forward as matrix columns. A forward vector of almost no length
// gives the identity rotation.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
  if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 r = glm::cross(up, f);
  // `up` is parallel to `f`, so another reference is needed. Looking along +y with +y as up gives
  // right = -x and up = +z. If `f` lies on the z axis as well, this cross product also vanishes
  // and the x axis is used.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
  if (glm::dot(r, r) < 1e-12f) r = glm::vec3(1, 0, 0);
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

// Descendants of a dirty node are dirty already, but their versions must
// still move so mirrors notice: the walk goes on down to every version read
// since it last rose. A version nobody has looked at since it rose need not
// rise again; it differs from every value read before either way.
void Transform::MarkDirty() {
  if (quiet_) return;
  ++version_;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
  // Set after the walk, when each descendant is quiet too; that is what allows the next call to
  // stop here without visiting them.
  quiet_ = true;
}

// A quiet node has only quiet descendants, so a node that is not quiet has no quiet ancestor and
// the walk can end at the first one.
void Transform::Unquiet() const {
  for (const Transform* t = this; t && t->quiet_; t = t->parent_) t->quiet_ = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Must come before the matrix turns clean. If the node stayed quiet, the next MarkDirty would
    // return at once and this cached matrix would go stale.
    Unquiet();
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}
glm::vec3 Transform::TransformPoint(glm::vec3 p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::localEulerAngles() const {
  return EulerFromQuat(localRotation_);
}

void Transform::SetLocalPosition(glm::vec3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(glm::quat q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalEulerAngles(glm::vec3 d) {
  SetLocalRotation(QuatFromEuler(d));
}
void Transform::SetLocalScale(glm::vec3 s) {
  localScale_ = s;
  MarkDirty();
}

glm::vec3 Transform::position() const {
  return glm::vec3(localToWorldMatrix()[3]);
}
// Multiplies the local rotations up the line of parents instead of taking the matrix apart, so
// scale does not disturb the result.
glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return glm::normalize(q);
}
// A product per axis that ignores rotation between the levels: a child scaled 3 under a parent
// scaled 2 gives 6.
glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(glm::vec3 p) {
  if (parent_) {
    SetLocalPosition(parent_->InverseTransformPoint(p));
  } else {
    SetLocalPosition(p);
  }
}
void Transform::SetRotation(glm::quat q) {
  if (parent_) {
    // The parent's world rotation is removed from the left: world = parent * local, so local =
    // inverse(parent) * world.
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
  } else {
    SetLocalRotation(q);
  }
}
void Transform::SetEulerAngles(glm::vec3 d) {
  SetRotation(QuatFromEuler(d));
}
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
  glm::vec3 d = target - position();
  // Compares squared length, so a target within about 0.000001 units leaves the rotation as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = owner_.world().roots();
    auto it = std::find(roots.begin(), roots.end(), &owner_);
    // A root that the world does not list, such as a template's, reports 0.
    return it == roots.end() ? 0 : int(it - roots.begin());
  }
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it == sib.end()) return;
  sib.erase(it);
  // Clamped against the size after removal: of three siblings, index 3 becomes 2, the last place.
  // SetAsLastSibling relies on this when it passes the full count.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
  parent_->owner_.TouchSubtree();  // searches meet the children in a new order
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

// An empty path yields this transform, and empty parts are skipped, so "a//b" equals "a/b". Among
// children of the same name only the first is followed.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_.name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Only cuts the link. Marking the pose dirty and registering a new root are left to the caller, as
// SetParent does.
void Transform::Detach() {
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_->owner_.TouchSubtree();
    parent_ = nullptr;
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // Read before Detach, because these getters walk through parent_.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossyScale();
  bool wasRoot = parent_ == nullptr;
  Detach();
  World& w = owner_.world();
  if (wasRoot && !owner_.isTemplate_) w.UnregisterRoot(&owner_);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else if (!owner_.isTemplate_) {
    w.RegisterRoot(&owner_);
  }
  if (worldPositionStays) {
    if (parent) {
      localPosition_ = parent->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent->rotation()) * wr);
      glm::vec3 ps = parent->lossyScale();
      // Divides per axis: world scale 6 under a parent scaled 2 becomes local 3. An axis where the
      // parent's scale is 0 keeps the world value, avoiding a division by zero.
      localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkDirty();
  bool parentActive = parent ? parent->owner_.activeInHierarchy_ : true;
  // Hooks run only when the move really changes the object's activity. Dormant objects and
  // templates just have the flag refreshed; a dormant one gets its hooks later from World::Awaken.
  if (!owner_.dormant_ && !owner_.isTemplate_) {
    bool before = owner_.activeInHierarchy_;
    owner_.RefreshActive(parentActive);
    owner_.TouchSubtree();  // the new parent's line gained this subtree
    if (before != owner_.activeInHierarchy_) w.ObjectActivationChanged(&owner_);
  } else {
    owner_.RefreshActive(parentActive);
    owner_.TouchSubtree();
  }
}

}  // namespace engine
