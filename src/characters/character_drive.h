// What steers a character: the player's control (the on-screen stick) or a
// worker's brain. The character (Player) owns one and hands itself to it
// every frame; the drive moves it only through the character's own
// movement, so both walk, climb and face alike.
#pragma once

namespace engine {
class Collider;
}
class Player;

class CharacterDrive {
 public:
  virtual ~CharacterDrive() = default;

  // The character's first frame.
  virtual void Start(Player& self) = 0;
  // One frame, in two parts around the character's own upkeep (the shovel
  // follows the animation, the load label follows the counts): Decide runs
  // before it, so the shovel shows a dig chosen this frame; Act runs after.
  virtual void Decide(Player& self) = 0;
  virtual void Act(Player& self) = 0;
  // The character stands in a trigger volume (ladder entries and exits).
  virtual void OnOverlapStay(Player& self, engine::Collider& other) = 0;
};
