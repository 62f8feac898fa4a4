// What the bot's observing, deciding and acting share: its few shared
// distances and budgets, and the flat geometry of boxes on the ground that
// all three reason with.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "autoplay/autoplay_bot.h"

namespace engine {
struct Bounds;
class Button;
class GameObject;
}  // namespace engine

class Level1;

namespace autoplay {

constexpr float kRimAbovePit = 0.5f;       // above the level's base by this much: on the rim
constexpr float kBodyRadius = 0.35f;       // the miner's reach around its centre
constexpr double kShopPause = 20.0;        // seconds before the hiring panel is tried again
constexpr double kUpgradeEarnShare = 0.5;  // of a mine's earnings, at most this goes to upgrades
constexpr int kUpgradeShare =
    4;  // an upgrade may cost at most a quarter of what the passageway still needs

float FlatDistance(glm::vec3 a, glm::vec3 b);
glm::vec3 Pos(const engine::GameObject* o);
// The number on a sign or a price tag ("$120"), or `fallback`.
int ParseInt(const std::string& s, int fallback);

// The trigger volume of an object, as the player sees it drawn (the pad, the
// house's yard, the station's plate).
bool TriggerBounds(const engine::GameObject* o, engine::Bounds* out);
bool InsideFlat(const engine::Bounds& b, glm::vec3 p, float margin);
FlatBox Flat(const engine::Bounds& b, float grow);
// Whether the walk from a to b crosses the box.
bool Crosses(glm::vec2 a, glm::vec2 b, const FlatBox& box);
// Whether there is ground at (x, z) about as high as `feetY`: what the
// player sees as a floor to walk on.
bool GroundAt(float x, float z, float feetY);
// The first corner of the shortest walk from a to b around the box (b
// itself when the straight way is clear). Without probing (a person), a
// corner counts as ground when it lies in `seen`, or anywhere when that is empty,
// and never when it lies in `shun` (the pit, for one walking on the rim).
glm::vec2 Detour(glm::vec2 a, glm::vec2 b, const FlatBox& box, float feetY, bool probe,
                 const FlatBox& seen, const FlatBox& shun = FlatBox{});
// The point of a volume nearest to `from` that has ground at the walker's
// height (a tall volume may reach from the rim down into the pit).
glm::vec3 WalkableStandPoint(const engine::Bounds& b, glm::vec3 from, bool* found = nullptr);

// The first interactable button under `root` whose name holds `part`.
engine::Button* ButtonNamed(engine::GameObject& root, const std::string& part);
// A mine that is open and not on its way out (a world being replaced).
bool Live(const Level1& l);
// Mines of later worlds carry their world's number ("world 2 mine 1").
std::string MineName(int world, int index);

}  // namespace autoplay
