// The worker house, passageway and workers of each level in the state dump.
#include <string>

#include "characters/player.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "level/level1.h"
#include "level/level_dump.h"

namespace {

engine::Json Position(const engine::GameObject& obj) {
  const glm::vec3 p = obj.transform().position();
  return engine::Json::array({p.x, p.y, p.z});
}

// Serves any component with price and buyState members. A missing object or a missing component
// gives JSON null, so the key is still written.
template <class Paid>
engine::Json PaidPlace(const engine::GameObject* obj) {
  const Paid* c = obj ? obj->GetComponent<Paid>() : nullptr;
  if (!c) return nullptr;
  return engine::Json{{"price", c->price}, {"buyState", c->buyState}, {"position", Position(*obj)}};
}

// The initialiser runs at program start and only registers the callback; levels are read when the
// callback is called.
const bool kRegistered = [] {
  RegisterLevelDumpField("economy", [](Level1& level, engine::Json& entry) {
    entry["slaveHouse"] = PaidPlace<SlaveHouse>(level.slaveHouse.get());
    entry["passageway"] = PaidPlace<Passageway>(level.passageway.get());
    engine::Json workers = engine::Json::array();
    for (engine::GameObject* w : level.Workers()) {
      // A worker without a Player component still gets an entry, with zeros, an empty state name
      // and riding false, so the array keeps the order and length of Workers().
      const Player* p = w->GetComponent<Player>();
      workers.push_back(
          {{"curGrade", p ? p->curAttribute.CurGrade() : 0},
           {"position", Position(*w)},
           {"curState", p ? std::string(EBehaviourStateName(p->curState)) : std::string()},
           {"curLoadCapacity", p ? p->curLoadCapacity : 0},
           // A ride (elevator) switches the worker's behaviour off.
           {"riding", p && !p->enabled()}});
    }
    entry["allSlave"] = std::move(workers);
  });
  return true;
}();

}  // namespace
