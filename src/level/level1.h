// The controller at the root of one level: lays out the pit's mineral layers
// (fresh, or rebuilt from the saved game), deepens the pit when the current
// layer has been dug out, creates the on-screen joystick once per run, and
// holds the level's prices and references.
//
// The pit: with t = soilThickness and n = curMineralLayerCount, the current
// layer sits at local height -n*t and the one under it at -(n+1)*t. Blocks of
// the current layer carry the tag "ActiveMineral".
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/scene.h"

class Elevator;
class GameCfg;
class Ladders;
class StructureGroup;

namespace engine {
struct RaycastHit;
}

// A reference to one of the mine's parts whose type lives in a folder above
// this one (the ladder column, the elevator, the structure group). Data names
// the part's object by its path, as for any reference; the part is that
// object's component of type T, looked up where T is known.
template <class T>
class MinePart {
 public:
  MinePart() = default;
  MinePart& operator=(T* part) {
    object = part ? &part->gameObject() : nullptr;
    return *this;
  }
  T* get() const {
    engine::GameObject* o = object.get();
    return o ? o->template GetComponent<T>() : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

  engine::Handle<engine::GameObject> object;
};

template <class T>
struct engine::FieldTraits<MinePart<T>> {
  static void Read(MinePart<T>& f, const Json& j, ReadContext& ctx) {
    FieldTraits<Handle<GameObject>>::Read(f.object, j, ctx);
  }
  static void Copy(MinePart<T>& d, const MinePart<T>& s, const RemapTable& r) {
    FieldTraits<Handle<GameObject>>::Copy(d.object, s.object, r);
  }
};

class Level1;

// What the mine asks of its parts in the folders above (the worker house,
// the structures, the passageway, what the player brings from the last
// world). The economy hands these over as the program starts; a part left
// unset does nothing.
struct MineParts {
  // A world begun afresh: what the player brings goes into the miner.
  void (*enterWorld)(engine::GameObject& player) = nullptr;
  // The worker house's unlock price (and its level).
  void (*priceWorkerHouse)(Level1& level, int price) = nullptr;
  // The structures rebuilt from the count the save delivered to them.
  void (*restoreStructures)(Level1& level, int delivered) = nullptr;
  // The passageway's price to the next world.
  void (*pricePassageway)(Level1& level, int price) = nullptr;
  // Where the structure being built takes deliveries; false without one.
  bool (*deliveryPoint)(const Level1& level, glm::vec3* out) = nullptr;
};

class Level1 : public engine::Component {
 public:
  static constexpr int kExecutionOrder = 0;

  int id = 1;
  engine::Handle<engine::GameObject> uiJoystick;
  engine::Handle<engine::GameObject> curPlayer;
  engine::Handle<engine::GameObject> MineralLayer;  // the layer template
  engine::Handle<engine::GameObject> downMineralLayer;
  engine::Handle<engine::GameObject> curMineralLayer;
  std::vector<engine::Handle<engine::GameObject>> allSlave;
  engine::Handle<engine::GameObject> slaveHouse;
  MinePart<Ladders> ladder;
  MinePart<Elevator> elevator;
  engine::Handle<engine::GameObject> passageway;

 private:
  float soilThickness = 0.25f;

 public:
  int curMineralLayerCount = 0;
  MinePart<StructureGroup> structureGroup;
  int slaveHouseUnlockPrice = 0;
  int workerPrice = 0;
  float workerPriceRateIncreasement = 0.0f;
  int upgradePrice = 0;
  float upgradePriceRateIncreasement = 0.0f;

  static void Reflect(engine::TypeBuilder<Level1>& t);
  static void SetParts(const MineParts& parts);

  // Builds the level from the first saved game (or as a fresh level when
  // there is none): workers, structures, worker house, passageway, layers.
  void LevelInIt();
  // The same from a given saved game (none: lay out as a fresh level).
  // `hasLevelTable` is false for a save that carries no level table at all,
  // which rebuilds only the current layer's blocks (initialising their
  // fracture bodies) and the layer under it.
  void LevelInItFrom(const GameCfg* date, bool hasLevelTable);
  // Makes the pit one layer deeper.
  void MakeMineralLayerEvent();
  // The hit of a ray from the main camera through the pointer against layer
  // `Mask` only; false (and `hit` untouched) when nothing is hit.
  bool ThisRaycastHit(int Mask, engine::RaycastHit* hit) const;

  float SoilThickness() const { return soilThickness; }
  // Where the structure this mine is building takes deliveries: the position
  // of its delivery area. False, and `out` untouched, when there is none.
  bool CurrentDeliveryPoint(glm::vec3* out) const;
  // The level's workers that still exist.
  std::vector<engine::GameObject*> Workers() const;

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  // The level's workers go with it: they are not its children, and left
  // behind (a world replaced by the next) they would stand frozen in the
  // next world's ground and dig its floor out from below.
  void OnDestroy() override;

 private:
  void CreateJoystick();
  // Steps 5 to 7 of a fresh level's first frame: two layers, the worker house priced.
  void FreshLayout();
  // The layer template's path: the mine's own size of pit, else the first world's.
  const char* LayerTemplatePath() const;
  // A clone of the layer template under this level at local height -depth*t.
  engine::GameObject* AddLayer(int depth);
  static void TagBlocks(engine::GameObject* layer);
  void PriceSlaveHouse(int price);
};

// The array of levels; one manager exists at a time.
class LevelManager : public engine::Component {
 public:
  std::vector<engine::Handle<Level1>> levels;
  static engine::Handle<LevelManager> instance;

  static void Reflect(engine::TypeBuilder<LevelManager>& t) {
    t.Field("levels", &LevelManager::levels);
  }
  void OnCreate() override;
  // The first level of the current manager (the world on show), or nullptr.
  // What holds a level of a world that has been replaced follows it here.
  static Level1* FirstLevel();
  // The open level of the current manager whose origin is nearest to `at`
  // along the ground (the mine a character stands in or by), or nullptr.
  static Level1* NearestOpen(glm::vec3 at);
};
