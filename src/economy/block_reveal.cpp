/*
 * Reads the block's scale and position before changing them, then tweens back to those values, so
 * it ends where it was placed.
 */
#include "economy/block_reveal.h"

#include <glm/glm.hpp>

#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

void RevealBlock(engine::GameObject* block, float drop) {
  // This also guards a reveal in progress: starting again would take the half-grown scale as the
  // final one.
  if (!block || block->activeSelf()) return;
  block->SetActive(true);
  engine::Transform& t = block->transform();
  const glm::vec3 scale = t.localScale();
  t.SetLocalScale(glm::vec3(0.0f));
  engine::Tween::LocalScale(t, scale, 0.5f);
  const glm::vec3 at = t.localPosition();
  t.SetLocalPosition(at - glm::vec3(0.0f, drop, 0.0f));
  engine::Tween::LocalMove(t, at, 0.5f);
}
