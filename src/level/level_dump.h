// The `levels` section of the state dump: one entry per level, in chain
// order, with the level's own keys (id, active, curMineralLayerCount,
// blocksLeft, freeItems, pit, pitSize). Other subsystems add their per-level
// keys by registering a field writer here.
#pragma once

#include <functional>
#include <string>

#include "platform/json/json.h"

class Level1;

using LevelDumpField = std::function<void(Level1& level, engine::Json& entry)>;

// Adds a writer that runs for every level entry, after the level's own keys,
// in registration order.
void RegisterLevelDumpField(LevelDumpField field);
// The same under a name; registering a name again replaces its writer.
void RegisterLevelDumpField(const std::string& name, LevelDumpField field);

// The levels in chain order: the level manager's list when there is one,
// otherwise every level of the current world in tree order (inactive ones
// included).
std::vector<Level1*> LevelsInChainOrder();
// One entry of the section, as the dump writes it.
engine::Json DumpLevel(Level1& level);
