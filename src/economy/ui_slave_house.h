// The worker hiring panel that an unlocked worker house opens: four rows, one
// per worker slot, built from the row template `slaveUI` under
// `slaveViewport`. It carries out the hire and upgrade requests its rows post
// on the event bus, keeps the player standing still while it is open, and
// closes through its close button. Each opening builds a new panel.
#pragma once

#include "core/event_manager.h"
#include "platform/scene/scene.h"

class Level1;

class UISlaveHouse : public engine::Component {
 public:
  static constexpr int kSlotCount = 4;

 private:
  engine::Handle<Level1> curLevel;

 public:
  engine::Handle<engine::GameObject> slaveUI;        // the row template
  engine::Handle<engine::GameObject> slaveViewport;  // holds the rows, in slot order

  static void Reflect(engine::TypeBuilder<UISlaveHouse>& t);

  void InIt(Level1* level);
  // Builds the four rows anew.
  void DisplayInIt();
  // Carries out a row's request; the event's data is the slot index.
  void BuySlaveButtonEvent(const EventDate::Event& evt);
  // Refreshes every row.
  void UpdateButton();
  // The close button.
  void DestroyButton();

  Level1* CurLevel() const { return curLevel.get(); }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void HireWorker(Level1& level);
};
