// Scenery that follows the depth of the pit (n = curMineralLayerCount of the
// enclosing level, t = soilThickness):
//   DirtController  stretches the dirt wall column (child 1), lowers the floor
//                   platform (child 2) showing n, and switches the air wall
//                   (child 3) on below a set depth;
//   DynamicBlock    grows a block downwards by t per layer beyond the second;
//   WallVisionCover moves a cover showing n down with the floor and enables
//                   its invisible walls from the second layer on.
// None of them changes game state.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class BoxCollider;
class Material;
class WorldText;
}  // namespace engine

class Level1;

class DirtController : public engine::Component {
 public:
  int layerCount = 0;
  engine::Handle<engine::GameObject> dirtPlatform;
  std::shared_ptr<engine::Material> dirtMaterials;
  engine::Handle<engine::WorldText> layerText;
  engine::Handle<Level1> level;
  engine::Handle<engine::GameObject> airWall;
  glm::vec3 originalPlatformPosition{0.0f};

  void DirtHeightUpdate();
  void DirtPlatformUpdate();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  int LevelCount() const;
};

class DynamicBlock : public engine::Component {
 public:
  engine::Handle<Level1> level;
  int curLayers = 0;
  glm::vec3 originalScale{1.0f};
  glm::vec3 originalPosition{0.0f};

  void OnStart() override;
  void OnUpdate() override;

 private:
  void LayerCheck();
};

class WallVisionCover : public engine::Component {
 public:
  std::vector<engine::Handle<engine::BoxCollider>> airWalls;
  engine::Handle<Level1> level;
  glm::vec3 startPosition{0.0f};
  engine::Handle<engine::WorldText> layerNumText;

  static void Reflect(engine::TypeBuilder<WallVisionCover>& t);

  void OnStart() override;
  void OnFixedUpdate() override;
};

// Blocks of the level's current layer not dug yet.
int BlocksLeft(const Level1& level);
