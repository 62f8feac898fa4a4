// What a character is doing. Workers run a state machine over these values;
// the player only tells climbing (LadderUp, LadderDown) from walking.
#pragma once

#include <cstdint>
#include <string_view>

enum class EBehaviourState : int32_t {
  MoveToLadder = 0,
  LadderUp = 1,
  LadderDown = 2,
  Mining = 3,
  MoveToBuilding = 4,
  Building = 5,
};

// "MoveToLadder", ...; an empty view for a value outside the enumeration.
std::string_view EBehaviourStateName(EBehaviourState state);

inline bool IsClimbing(EBehaviourState s) {
  return s == EBehaviourState::LadderUp || s == EBehaviourState::LadderDown;
}
