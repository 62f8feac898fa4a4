// The black image over the game view, and the one place where the running
// game becomes a saved game and back. A save gathers every reached level of
// the chain (from `level`, through each paid passageway's `nextLevel`), the
// player's grade and the money into the first saved game and writes the save
// file; saves are at least 1 second of game time apart. A load rebuilds the
// levels from the first saved game, restores the grade and the money, and
// plays the transition: the image shrinks away and is hidden.
#pragma once

#include <vector>

#include "core/event_manager.h"
#include "platform/scene/scene.h"

class Level1;
class Passageway;
class Player;
struct SaveBounds;

class UIBlack : public engine::Component {
 public:
  // After the start-up component and the level controllers: the load applies
  // the save at once on creation.
  static constexpr int kExecutionOrder = 100;

  float radius = 30.0f;
  engine::Handle<Level1> level;
  engine::Handle<engine::GameObject> player;

 private:
  float interludeTime = 0.0f;
  bool isInterlude = false;
  bool saveSwitch = true;

 public:
  static void Reflect(engine::TypeBuilder<UIBlack>& t);

  // Either may be called with no event (nullptr).
  void SaveEvent(const EventDate::Event* evt);
  // Plays the transition and, unless the event carries data, restores the
  // first saved game.
  void LoadEvent(const EventDate::Event* evt);

  // The first level of the chain: `level`, or after the level template has
  // been replaced, the new first level of the level manager.
  Level1* FirstLevel();
  // The levels of the chain from the first one in order, reached or not.
  std::vector<Level1*> Chain();
  // The passageway of a level, or nullptr.
  static Passageway* PassagewayOf(const Level1& level);

  float InterludeTime() const { return interludeTime; }
  bool IsInterlude() const { return isInterlude; }
  bool SaveSwitch() const { return saveSwitch; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

 private:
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
  void SetImageShown(bool on);
};
