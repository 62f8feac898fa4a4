// The one place where the running game becomes a saved game and back. A save
// gathers every reached level of the chain (from `level`, through each paid
// passageway's `nextLevel`), the player's grade and the run's state (money,
// round, the world's summary) into the first saved game and writes the save
// file; saves are at least 1 second of game time apart. A load rebuilds the
// levels from the first saved game and restores the grade and the run's
// state. It answers the bus's SaveEvent and LoadEvent (the black image over
// the game view plays the transition of a load on its own).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/event_manager.h"
#include "platform/scene/scene.h"

class GameState;
class Level1;
class Passageway;
class Player;
struct SaveBounds;

class GameSave : public engine::Component {
 public:
  // After the start-up component and the level controllers: the load applies
  // the save at once on creation.
  static constexpr int kExecutionOrder = 100;

  engine::Handle<Level1> level;
  engine::Handle<engine::GameObject> player;

  static void Reflect(engine::TypeBuilder<GameSave>& t);

  // The run's state the save reads and writes; unset, the game's own.
  GameState* state = nullptr;

  // Either may be called with no event (nullptr).
  void SaveEvent(const EventDate::Event* evt);
  // Unless the event carries data, restores the first saved game.
  void LoadEvent(const EventDate::Event* evt);

  // The first level of the chain: `level`, or after the level template has
  // been replaced, the new first level of the level manager.
  Level1* FirstLevel();
  // The levels of the chain from the first one in order, reached or not.
  std::vector<Level1*> Chain();
  // The passageway of a level, or nullptr.
  static Passageway* PassagewayOf(const Level1& level);

  bool SaveSwitch() const { return saveSwitch; }

  // Shows the earnings while away once they are paid: the screens hand their
  // panel here when the program starts (nothing shows without one).
  using AwayOffer = std::function<void(int earned, int64_t seconds)>;
  static void SetAwayOffer(AwayOffer offer);

  void OnCreate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

 private:
  bool saveSwitch = true;

  GameState& State();
  void Restore();
  // The workers' earnings while the game was closed (at the start of a run)
  // or in the background (on resuming): paid, and told on a panel.
  void OfferAwayEarnings();
  // What a save may ask of the levels of this chain.
  SaveBounds Bounds();
  static void RestorePlayerOwnAttributes(Player& character);
  // Empties the backpack of a character.
  static void DropLoad(engine::GameObject& character);
  // Removes what the running levels built (workers, layers, loose items) and
  // closes their passageways, so a load mid-game rebuilds them from the save
  // instead of adding to them.
  void ClearLevels();
};
