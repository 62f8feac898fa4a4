// Capsules against boxes without GJK: the segment at the capsule's core
// against the box's core, both rounded out by their margins, exactly.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace engine {

namespace {

// The excess of `x` beyond [-e, e], signed.
float Excess(float x, float e) {
  return x > e ? x - e : (x < -e ? x + e : 0.0f);
}

float SquaredDistance(const btVector3& p, const btVector3& e) {
  const float x = Excess(p.x(), e.x()), y = Excess(p.y(), e.y()), z = Excess(p.z(), e.z());
  return x * x + y * y + z * z;
}

}  // namespace

float SegmentBoxNearest(const btVector3& a, const btVector3& d, const btVector3& e) {
  // The squared distance along the segment is convex, and quadratic between
  // the points where the segment crosses the planes of the box's faces: the
  // least of each piece's own minimum is the nearest point.
  float cuts[8];
  int n = 0;
  cuts[n++] = 0.0f;
  cuts[n++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) continue;
    for (float s : {-1.0f, 1.0f}) {
      const float t = (s * e[i] - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[n++] = t;
    }
  }
  std::sort(cuts, cuts + n);
  float bestT = 0.0f, best = SquaredDistance(a, e);
  for (int k = 0; k + 1 < n; ++k) {
    const float lo = cuts[k], hi = cuts[k + 1];
    if (hi - lo < 1e-9f) continue;
    const float mid = 0.5f * (lo + hi);
    // On this piece each axis is either inside its slab or beyond one face.
    float num = 0.0f, den = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float x = a[i] + mid * d[i];
      if (x >= -e[i] && x <= e[i]) continue;
      const float face = x > e[i] ? e[i] : -e[i];
      num += d[i] * (a[i] - face);
      den += d[i] * d[i];
    }
    const float t = den > 1e-12f ? std::clamp(-num / den, lo, hi) : mid;
    const float f = SquaredDistance(a + d * t, e);
    if (f < best) {
      best = f;
      bestT = t;
    }
  }
  return bestT;
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* w0,
                                         const btCollisionObjectWrapper* w1, bool swapped,
                                         btCollisionAlgorithmCreateFunc* general)
    : btActivatingCollisionAlgorithm(ci, w0, w1), swapped_(swapped), general_(general) {
  // The manifold keeps the order of the calls, as the general path's does,
  // so that the general path can share it for deep overlaps.
  if (m_dispatcher->needsCollision(w0->getCollisionObject(), w1->getCollisionObject())) {
    manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
  }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
  if (fallback_) {
    fallback_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(fallback_);
  }
  if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* w0,
                                           const btCollisionObjectWrapper* w1,
                                           const btDispatcherInfo& info, btManifoldResult* out) {
  if (!manifold_) return;
  const btCollisionObjectWrapper* capW = swapped_ ? w1 : w0;
  const btCollisionObjectWrapper* boxW = swapped_ ? w0 : w1;
  const auto* capsule = static_cast<const btCapsuleShape*>(capW->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxW->getCollisionShape());
  out->setPersistentManifold(manifold_);

  // The capsule's segment in the box's frame.
  const btTransform& boxPose = boxW->getWorldTransform();
  const btTransform& capPose = capW->getWorldTransform();
  const btVector3 half =
      capPose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
  const btVector3 a = boxPose.invXform(capPose.getOrigin() - half);
  const btVector3 d = boxPose.invXform(capPose.getOrigin() + half) - a;
  const btVector3& e = box->getHalfExtentsWithoutMargin();
  const float radius = capsule->getRadius(), margin = box->getMargin();
  const float threshold = manifold_->getContactBreakingThreshold();
  const float reach = radius + margin + threshold + out->m_closestPointDistanceThreshold;

  bool deep = false;
  // A contact between the capsule's sphere at `t` and the box, when near.
  auto contact = [&](float t) {
    const btVector3 p = a + d * t;
    btVector3 q = p;
    q.setMax(-e);
    q.setMin(e);
    btVector3 n = p - q;
    const float dist2 = n.length2();
    if (dist2 > reach * reach) return false;
    if (dist2 < 1e-12f) {
      deep = true;
      return false;
    }
    const float dist = std::sqrt(dist2);
    n /= dist;
    const float depth = dist - radius - margin;
    const btVector3 normal = boxPose.getBasis() * n;  // out of the box
    const btVector3 onBox = boxPose(q + n * margin);
    // Bullet takes the point and normal on the manifold's second object.
    if (swapped_) {
      out->addContactPoint(-normal, onBox + normal * depth, depth);
    } else {
      out->addContactPoint(normal, onBox, depth);
    }
    return true;
  };
  const float nearest = SegmentBoxNearest(a, d, e);
  if (contact(nearest)) {
    // The capsule's ends as well, so that one lying on a face rests on both
    // at once instead of rocking between them.
    const float length = d.length();
    for (float end : {0.0f, 1.0f})
      if (std::abs(end - nearest) * length > threshold) contact(end);
  }
  if (deep) {
    // The segment reaches into the box's core: the general path finds the
    // way out.
    if (!fallback_) {
      btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
      ci.m_manifold = manifold_;
      fallback_ = general_->CreateCollisionAlgorithm(ci, w0, w1);
    }
    fallback_->processCollision(w0, w1, info, out);
  }
  if (manifold_->getNumContacts()) out->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
    const btCollisionObjectWrapper* w1) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
  return new (mem) CapsuleBoxAlgorithm(ci, w0, w1, m_swapped, general);
}

}  // namespace engine
