// Gathering a level's saved state from the running level controller.
#include "characters/player.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure_group.h"
#include "level/level1.h"
#include "saves/game_cfg.h"

LevelSaveDate::LevelSaveDate(const Level1& level)
    : LevelSaveDate(Gather<SlaveHouse, Passageway, Player>(level)) {}
