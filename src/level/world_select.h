// The worlds the game cycles through are the level templates shipped as
// "Prefabs/Levels/Level1", "Level2", ... (as many as the world generator
// writes); each holds a chain of mines. Level ids are unique over all worlds
// (world w holds the ids kIdsPerWorld * (w - 1) + 1, + 2, ...), so a save tells
// which world it was made in without a field of its own.
//
// WorldSelect sits on the level root of the game scene, which nests the first
// world: on creation, before any level's own creation, it puts the world of
// the saved game there instead, and sets `nowLevel` to it.
#pragma once

#include <string>

#include "platform/scene/scene.h"

class GameCfg;

namespace worlds {

constexpr int kIdsPerWorld = 10;

// The number of worlds shipped: the templates "Prefabs/Levels/Level<n>" from
// n = 1 up to the first one missing from the asset root; at least 1.
int Count();
// The template name of world `world`: "Level" followed by the number.
std::string TemplateName(int world);
// The world after `world`: one more, back to 1 after the last one.
int Next(int world);
// True for the last world shipped (and any number past it).
bool IsLast(int world);

// The world (1 to Count()) that holds the level `id`; 1 for ids outside every world.
int WorldOfLevelId(int id);
// The world of a saved game: that of its first level; 1 for a save without levels.
int WorldOf(const GameCfg& save);
// Puts world `world` under the level root in place of the one on show, which
// is switched off at once and destroyed at the end of the frame, and sets
// `nowLevel`. False, and nothing changed, when that world has no template or
// there is no level root.
bool ShowWorld(int world);

}  // namespace worlds

class WorldSelect : public engine::Component {
 public:
  // Before the levels' controllers (0), after the start-up component (-100),
  // which hands the level root to the loader.
  static constexpr int kExecutionOrder = -50;
  static void Reflect(engine::TypeBuilder<WorldSelect>& t);
  void OnCreate() override;
};
