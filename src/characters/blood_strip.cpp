/*
 * Turns the bar to the camera each frame, then moves it to the bound character and refreshes its
 * fill. InitItemInfo supplies that character; the load is read from its Player component every
 * frame.
 */
#include "characters/blood_strip.h"

#include <algorithm>

#include "characters/player.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

void BloodStrip::Reflect(engine::TypeBuilder<BloodStrip>& t) {
  t.Field("curHp", &BloodStrip::curHp)
      .Field("allHp", &BloodStrip::allHp)
      .Field("Hp", &BloodStrip::Hp);
}

void BloodStrip::InitItemInfo(engine::GameObject* root, const CurAttribute& curAttribute) {
  rect = GetComponent<engine::RectTransform>();
  rootObject = root;
  rootAttribute = curAttribute;
}

void BloodStrip::OnUpdate() {
  if (const engine::Camera* cam = engine::Camera::main()) {
    const engine::Transform& c = cam->transform();
    transform().SetRotation(engine::LookRotation(c.forward(), c.up()));
  }
  // Unbound, or once the character is gone, the bar still turns but no longer moves.
  engine::GameObject* root = rootObject.get();
  if (!root) return;
  transform().SetPosition(root->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
  // The bar's fill follows the load, which lives on the character, not in
  // the attribute record it was bound with.
  if (const Player* p = root->GetComponent<Player>()) {
    curHp = p->curLoadCapacity;
    allHp = p->curAttribute.loadCapacity;
  }
  // A capacity of 0 would divide by zero; a load of 3 out of 12 fills 0.25.
  if (engine::Image* fill = Hp.get(); fill && allHp > 0)
    fill->fillAmount = std::clamp(float(curHp) / float(allHp), 0.0f, 1.0f);
}

QUARRY_COMPONENT(BloodStrip);
