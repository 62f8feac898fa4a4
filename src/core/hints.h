// The hints for what comes later: each says once, in a few words, what the
// player can do now that they could not before. Which have been shown is
// kept in the saved game (`hintsShown` of GameCfg), so a load never shows one
// again.
#pragma once

#include <array>

namespace Hints {

enum Id : int {
  kHouse = 1,    // the worker house can be paid off
  kHire = 2,     // a worker can be hired
  kTopView = 4,  // there are workers to watch from the top view
  kPassage = 8,  // the passageway can be paid off
};
inline constexpr std::array<Id, 4> kAll{kHouse, kHire, kTopView, kPassage};

inline const char* TextOf(Id id) {
  switch (id) {
    case kHouse:
      return "Pay off the worker house";
    case kHire:
      return "Hire a worker there";
    case kTopView:
      return "Tap TOP VIEW for workers";
    case kPassage:
      return "Pay the passageway onward";
  }
  return "";
}

// The bits of the hints shown so far in this game.
inline int& Shown() {
  static int shown = 0;
  return shown;
}
inline bool WasShown(Id id) {
  return (Shown() & id) != 0;
}
inline void MarkShown(Id id) {
  Shown() |= id;
}

}  // namespace Hints
