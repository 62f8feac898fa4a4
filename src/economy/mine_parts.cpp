// The mine's parts that this folder owns, handed to the mine (a folder
// below) as the program starts: the worker house's price, the structures
// rebuilt from a save and where they take deliveries, the passageway's
// price, and what the player carries over into a new world.
#include "characters/player.h"
#include "economy/carry_over.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure.h"
#include "economy/structure_group.h"
#include "level/level1.h"

namespace {

MineParts EconomyParts() {
  MineParts p;
  p.enterWorld = [](engine::GameObject& player) {
    carry_over::EnterWorld(player.GetComponent<Player>());
  };
  p.priceWorkerHouse = [](Level1& level, int price) {
    if (engine::GameObject* house = level.slaveHouse.get())
      if (auto* sh = house->GetComponent<SlaveHouse>()) sh->InIt(price, &level);
  };
  p.restoreStructures = [](Level1& level, int delivered) {
    if (StructureGroup* group = level.structureGroup.get()) group->Init(delivered);
  };
  p.pricePassageway = [](Level1& level, int price) {
    if (engine::GameObject* pass = level.passageway.get())
      if (auto* p = pass->GetComponent<Passageway>()) p->InIt(price);
  };
  p.deliveryPoint = [](const Level1& level, glm::vec3* out) {
    const StructureGroup* group = level.structureGroup.get();
    const Structure* current = group ? group->currentStructure.get() : nullptr;
    engine::Transform* area = current ? current->transform().GetChild(0) : nullptr;
    if (!area) return false;
    *out = area->position();
    return true;
  };
  return p;
}

const bool kPartsHanded = (Level1::SetParts(EconomyParts()), true);

}  // namespace
