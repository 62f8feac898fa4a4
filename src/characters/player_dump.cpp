// The `player` section of the state dump.
#include "characters/player.h"
#include "platform/debug/state_dump.h"

namespace {

// The initialiser runs during static initialisation purely to register the section; the bool only
// gives the lambda something to initialise.
const bool kRegistered = [] {
  engine::StateDump::Register(20, "player", [](engine::Json& out) {
    // With no current world or no tagged object, obj and then p are null and the section is
    // written as null. SpawnWorker retags its clones "Worker".
    engine::GameObject* obj =
        engine::World::HasCurrent() ? engine::CurrentWorld().FindWithTag("Player") : nullptr;
    const Player* p = obj ? obj->GetComponent<Player>() : nullptr;
    if (!p) {
      out["player"] = nullptr;
      return;
    }
    engine::Json e = engine::Json::object();
    e["position"] = engine::ToJson(obj->transform().position());
    e["curState"] = std::string(EBehaviourStateName(p->curState));
    e["curLoadCapacity"] = p->curLoadCapacity;
    e["loadCapacity"] = p->curAttribute.loadCapacity;
    e["curGrade"] = p->curAttribute.CurGrade();
    out["player"] = std::move(e);
  });
  return true;
}();

}  // namespace
