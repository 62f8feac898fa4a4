// The worker management view. While it is on, the main camera looks down on
// the pit from high up, the player is hidden and a panel hires workers,
// raises the selected worker's grade and follows a worker, switching to the
// level's own pit camera while that worker is down in the pit. Dragging pans
// the camera; a tap on a worker selects and follows it through the picking
// trigger (SelectCollider) below this object.
//
// Scene structure: child 0 is the panel; child 2, when present, holds the
// control that opens the view and is hidden while the view is on or a
// screen of the loader is open. The level's pit camera is the
// first Camera found under `curLevel` (inactive or disabled ones included).
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "platform/scene/scene.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

class Level1;
class Player;

class TopViewMode : public engine::Component {
 public:
  // Raised by a control to enter the mode; consumed on the next frame.
  static bool setTopViewMode;

 private:
  bool topViewModeEnabled = false;

 public:
  engine::Handle<engine::GameObject> spwanEffect;
  engine::Handle<engine::GameObject> levelUpEffect;
  engine::Handle<engine::Text> workerNumText;
  engine::Handle<engine::Text> addWorkerPriceText;
  engine::Handle<engine::Text> workerInfoText;
  engine::Handle<engine::Text> levelUpPriceText;

 private:
  float cameraHeight = 13.0f;
  glm::vec3 topViewAngle{45.0f, 45.0f, 0.0f};
  glm::vec3 normalAngle{35.0f, 0.0f, 0.0f};

 public:
  engine::Handle<Level1> curLevel;

 private:
  engine::Handle<engine::Camera> main;
  engine::Handle<Player> player;

 public:
  engine::Handle<Player> selectedWorker;
  int curSelectedWorkerIndex = 0;
  bool isfollow = false;
  engine::Handle<engine::GameObject> selectCollider;
  engine::Handle<engine::GameObject> airWall;

  static void Reflect(engine::TypeBuilder<TopViewMode>& t);

  // Bound to the panel's controls.
  void BuyWorker();
  void WorkerLevelUpButton();
  void WorkerSwitchButton();
  void CancelFollow();
  void ExitTopViewMode();
  void CameraSwitch();
  // Bound to the control that opens the view: raises setTopViewMode.
  void EnterButton();

  void TopViewModeSet();
  void ButtonUpdate();
  void WorkerCameraFollow();
  void HighLightWorker(int workerIndex);
  void CancelHighLight();

  // "Level: ...\nSpeed: ...\nStrength: ..." of the worker info label.
  static std::string WorkerInfo(const Player& worker);

  bool TopViewModeEnabled() const { return topViewModeEnabled; }
  engine::Camera* MainCamera() const;
  // The level's pit camera, or nullptr.
  engine::Camera* PitCamera() const;
  float CameraHeight() const { return cameraHeight; }
  glm::vec3 TopViewAngle() const { return topViewAngle; }
  // Where the top view puts the camera, at `height` (cameraHeight when
  // negative), so that `ground` shows at the middle of the screen left above
  // the panel (kFrameScreenY of the height): the pit on entry, the followed
  // worker after that.
  glm::vec3 FramingPosition(glm::vec3 ground, float height = -1.0f) const;
  static constexpr float kFrameScreenY = 0.62f;

  // Called by SelectCollider when its trigger meets a worker.
  void SelectWorker(Player& worker);

  void OnStart() override;
  void OnUpdate() override;

 private:
  std::optional<glm::vec4> hirePriceColor;
  std::optional<glm::vec4> levelUpPriceColor;
  void Panel(bool on);
  void ShowEntry();
  void Pan();
  void TapSelect();
  void ClampCamera();
  void SetPickerCollider(bool on);
  bool SlaveHouseUnlocked() const;
  engine::GameObject* SlaveHouseObject() const;
};

// The picking trigger of the top view: switched on where the user taps, it
// hands the first worker it meets to the TopViewMode above it.
class SelectCollider : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<SelectCollider>&) {}
  void OnCreate() override;
  void OnOverlapBegin(engine::Collider& other) override;
};
