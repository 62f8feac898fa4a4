/*
 * Stacks a layout group's active children along one axis and registers the mask and group
 * components. Arrange moves a cursor through the group's local space and hands each child's wanted
 * rectangle to PlaceInParent, which converts it into size and position relative to the child's
 * anchors.
 */
#include "platform/ui/ui.h"

namespace engine {

namespace {

// Places `child` so its rectangle spans `min` .. `min + size` in its parent's
// local space, keeping its anchors and pivot.
void PlaceInParent(RectTransform& child, glm::vec2 parentSize, glm::vec2 min, glm::vec2 size,
                   glm::vec2 parentRectMin) {
  glm::vec2 span = child.anchorMax - child.anchorMin;
  // Size is parentSize * span + sizeDelta, solved here for the delta: a width of 180 under anchors
  // 0 to 1 in a 200 wide parent gives -20.
  child.SetSizeDelta(size - parentSize * span);
  glm::vec2 pivotAt = min + size * child.pivot;
  glm::vec2 reference = parentRectMin + parentSize * (child.anchorMin + span * child.pivot);
  child.SetAnchoredPosition(pivotAt - reference);
}

}  // namespace

void LayoutGroup::Arrange() {
  RectTransform* self = RectTransform::Ensure(gameObject());
  Rect r = self->rect();
  const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
  // Local y grows upwards, so a vertical stack starts at the top edge and descends: y -100, height
  // 200 and top 10 start it at 90.
  float cursor = vertical ? r.y + r.height - top : r.x + left;
  for (Transform* t : transform().children()) {
    GameObject& go = t->gameObject();
    if (!go.activeSelf() || go.destroyPending()) continue;
    RectTransform* child = RectTransform::Ensure(go);
    glm::vec2 size = child->rect().size();
    if (vertical) {
      if (controlCrossSize) size.x = r.width - left - right;
      glm::vec2 min(r.x + left, cursor - size.y);
      PlaceInParent(*child, r.size(), min, size, r.min());
      cursor -= size.y + spacing;
    } else {
      if (controlCrossSize) size.y = r.height - top - bottom;
      glm::vec2 min(cursor, r.y + r.height - top - size.y);
      PlaceInParent(*child, r.size(), min, size, r.min());
      cursor += size.x + spacing;
    }
  }
}

QUARRY_COMPONENT_NAMED(RectMask, RectMask);
QUARRY_COMPONENT_NAMED(LayoutGroup, LayoutGroup);

}  // namespace engine
