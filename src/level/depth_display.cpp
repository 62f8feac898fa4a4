/*
 * Polls the layer count of the enclosing Level1 and turns it into scales, positions, texture
 * offsets and text. DirtController and DynamicBlock remember the count they last applied and
 * rework the scene only when it differs; WallVisionCover recomputes its place at each fixed step.
 * Results are derived from the count and from poses stored before the first move, not from the
 * previous result, so a jump of several layers is applied in one go and nothing drifts.
 */
#include "level/depth_display.h"

#include <cstdint>
#include <string>

#include "core/game_manager.h"
#include "level/level1.h"
#include "level/mineral.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace {

float Thickness() {
  return GameManager::Instance().tuning.soilThickness;
}

// A level that was not found, or is gone, reads as depth 0, so callers need no check of their own.
int Count(const engine::Handle<Level1>& level) {
  const Level1* l = level.get();
  return l ? l->curMineralLayerCount : 0;
}

// The renderer's own instance of material `index`, or nullptr.
std::shared_ptr<engine::Material> OwnMaterial(engine::Renderer* r, size_t index) {
  if (!r) return nullptr;
  auto list = r->materials();
  return index < list.size() ? list[index] : nullptr;
}

}  // namespace

// ------------------------------------------------------- dirt controller --

void DirtController::OnCreate() {
  // The child order is a contract with the scene: 1 is the column, 2 the platform, 3 the air wall.
  // The platform's position is stored here because OnStart already lowers it.
  engine::Transform& t = transform();
  if (engine::Transform* platform = t.GetChild(2)) dirtPlatform = &platform->gameObject();
  if (engine::Transform* column = t.GetChild(1))
    if (engine::Transform* wall = column->GetChild(0))
      dirtMaterials = OwnMaterial(wall->gameObject().GetComponent<engine::MeshRenderer>(), 1);
  layerText = gameObject().GetComponentInChildren<engine::WorldText>(true);
  level = gameObject().GetComponentInParent<Level1>();
  if (engine::Transform* wall = t.GetChild(3)) airWall = &wall->gameObject();
  if (engine::GameObject* p = dirtPlatform.get())
    originalPlatformPosition = p->transform().position();
}

int DirtController::LevelCount() const {
  return Count(level);
}

void DirtController::OnStart() {
  // Applied without comparing, since OnUpdate does nothing while the count stays the same.
  layerCount = LevelCount();
  DirtHeightUpdate();
  DirtPlatformUpdate();
}

void DirtController::OnUpdate() {
  if (layerCount == LevelCount()) return;
  layerCount = LevelCount();
  DirtHeightUpdate();
  DirtPlatformUpdate();
}

void DirtController::DirtHeightUpdate() {
  const float t = Thickness();
  const int n = layerCount;
  if (engine::Transform* column = transform().GetChild(1))
    column->SetLocalScale({1.0f, 2.0f * t * float(n), 1.0f});
  if (dirtMaterials) {
    dirtMaterials->SetTextureScale("_MainTex", {0.5f, 2.0f * t * float(n)});
    // The offset is 0.5 for even n and 1.0 for odd n. With t = 0.25, n = 2 gives tiling 1.0 and
    // offset 0.5, n = 3 gives 1.5 and 1.0: offset plus tiling ends in .5 both times, so the
    // pattern at that end stays put while the column stretches.
    dirtMaterials->SetTextureOffset("_MainTex", {0.0f, 0.5f + 0.5f * float(n % 2)});
  }
  if (engine::GameObject* wall = airWall.get()) {
    // The threshold itself still counts as off: with 2, the wall appears at n = 3, and goes again
    // if the count falls back.
    const int threshold = GameManager::Instance().tuning.activeAirWallLayerIndex;
    if (n > threshold && !wall->activeSelf())
      wall->SetActive(true);
    else if (n <= threshold && wall->activeSelf())
      wall->SetActive(false);
  }
}

void DirtController::DirtPlatformUpdate() {
  const float t = Thickness();
  const int n = layerCount;
  engine::GameObject* platform = dirtPlatform.get();
  if (platform) {
    platform->transform().SetPosition(originalPlatformPosition +
                                      glm::vec3(0.0f, -t * float(n), 0.0f));
    if (auto m = OwnMaterial(platform->GetComponent<engine::MeshRenderer>(), 1))
      m->SetTextureOffset("_MainTex", {0.0f, 0.5f * float(n % 2)});
  }
  if (engine::WorldText* text = layerText.get()) text->SetText(std::to_string(n));
}

// --------------------------------------------------------- dynamic block --

void DynamicBlock::OnStart() {
  // Scale and position must be stored before LayerCheck changes them, as it adds to these
  // originals.
  originalScale = transform().localScale();
  originalPosition = transform().localPosition();
  level = gameObject().GetComponentInParent<Level1>();
  LayerCheck();
}

void DynamicBlock::OnUpdate() {
  LayerCheck();
}

void DynamicBlock::LayerCheck() {
  const int n = Count(level);
  if (curLayers == n) return;
  curLayers = n;
  const float t = Thickness();
  const float k = float(int64_t(curLayers) - 2);
  transform().SetLocalScale(originalScale + glm::vec3(0.0f, t * k, 0.0f));
  // Half the growth, downwards, keeps the top of a centred block of unit height in place. With t =
  // 0.25 and n = 5, k is 3: the height grows by 0.75 and the centre sinks by 0.375.
  transform().SetLocalPosition(originalPosition + glm::vec3(0.0f, -0.5f * t * k, 0.0f));
}

// ----------------------------------------------------- wall vision cover --

void WallVisionCover::Reflect(engine::TypeBuilder<WallVisionCover>& t) {
  t.Field("airWalls", &WallVisionCover::airWalls);
}

void WallVisionCover::OnStart() {
  level = gameObject().GetComponentInParent<Level1>();
  startPosition = transform().position();
  layerNumText = gameObject().GetComponentInChildren<engine::WorldText>(true);
}

void WallVisionCover::OnFixedUpdate() {
  const int n = Count(level);
  if (engine::WorldText* text = layerNumText.get()) text->SetText(std::to_string(n));
  transform().SetPosition(startPosition + glm::vec3(0.0f, -Thickness() * float(n), 0.0f));
  // The colliders are only ever switched on here; a smaller count later leaves them enabled.
  if (n < 2) return;
  for (auto& h : airWalls)
    if (engine::BoxCollider* c = h.get(); c && !c->enabled()) c->SetEnabled(true);
}

// ------------------------------------------------------------ blocks left --

int BlocksLeft(const Level1& level) {
  const engine::GameObject* layer = level.curMineralLayer.get();
  if (!layer) return 0;
  int n = 0;
  for (const engine::Transform* b : layer->transform().children()) {
    const engine::GameObject& block = b->gameObject();
    // A block waiting for destruction is still a child of the layer, so it has to be left out by
    // hand.
    if (block.destroyPending()) continue;
    const auto* m = block.GetComponent<Mineral>();
    if (m && !m->isDug) ++n;
  }
  return n;
}

QUARRY_COMPONENT(DirtController);
QUARRY_COMPONENT(DynamicBlock);
QUARRY_COMPONENT(WallVisionCover);
