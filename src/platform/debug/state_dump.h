// The `dump` line of input scripts: one JSON object of game state. Subsystems
// register sections; each writes its own keys, in registration order within
// ascending `order`.
#pragma once

#include <functional>
#include <string>

#include "platform/json/json.h"

namespace engine::StateDump {

using Section = std::function<void(Json& out)>;
// Registering a name again replaces that section.
void Register(int order, const std::string& name, Section section);
void Unregister(const std::string& name);
Json Collect();

}  // namespace engine::StateDump
