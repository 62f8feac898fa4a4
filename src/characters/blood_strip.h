// A bar that hangs one unit above a character and lies parallel to the
// screen. Bound to a character once; it then keeps its placement and facing.
// While bound, its fill image (if any) shows the character's carried load
// against its capacity.
#pragma once

#include "characters/cur_attribute.h"
#include "platform/scene/scene.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

class BloodStrip : public engine::Component {
 public:
  int curHp = 0;
  int allHp = 0;
  engine::Handle<engine::Image> Hp;

 private:
  engine::Handle<engine::RectTransform> rect;
  engine::Handle<engine::GameObject> rootObject;
  CurAttribute rootAttribute;

 public:
  static void Reflect(engine::TypeBuilder<BloodStrip>& t);

  // Must be called before the bar's first frame; an unbound bar stays put.
  void InitItemInfo(engine::GameObject* root, const CurAttribute& curAttribute);
  engine::GameObject* RootObject() const { return rootObject.get(); }

  void OnUpdate() override;
};
