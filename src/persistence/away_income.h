// The playing income of a saved game, which the earnings while away are paid
// from (economy/away_earnings.h has the rules).
#pragma once

#include <vector>

class GameCfg;
class Level1;

namespace away {

// The playing income of the workers of a saved game, coins a second: each
// saved level's workers at their grade, delivering to the structure their
// level has reached, with the round's bonus. Levels are found in `chain` by id.
double SavedIncomePerSecond(const GameCfg& save, const std::vector<Level1*>& chain);

}  // namespace away
