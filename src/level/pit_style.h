// How a mine's layers look and what they hold. Sits next to the mine's Level1,
// which hands it every layer it lays: each layer gets a pattern of its own
// (picked from `patterns` by the run's seed, the mine and the depth, never the
// same as the layer above), a mix of kinds that moves from `shares` at the
// surface to `deepShares` at `deepAt` layers down, richer blocks deeper down
// and a colour that darkens with the depth.
//
// The prefab data of every mine sets the fields (tools/gen_world_assets.py);
// a mine without the component keeps the layer template as it is.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/prop_types.h"
#include "platform/scene/scene.h"

namespace engine {
class Material;
}

// The pattern families a mine may name in `patterns`.
enum class LayerPattern { Stripes, Rings, Checker, Spots, Diamond, Waves, Cross };
inline constexpr int kLayerPatternCount = 7;
std::optional<LayerPattern> LayerPatternFromName(std::string_view name);

// One block's place in its layer, in block widths from the layer's centre.
struct LayerCell {
  float u = 0, v = 0;
};

class PitStyle : public engine::Component {
 public:
  std::vector<std::string> patterns;  // names of LayerPattern families
  std::vector<EPropType> kinds;       // commonest first, rarest last
  std::vector<float> shares;          // of each kind at the surface
  std::vector<float> deepShares;      // ... and from `deepAt` layers down
  int deepAt = 20;
  // From this depth on the two rarest kinds bury one item more, and every
  // `coinEvery` layers deeper one more block of each layer is a coin block
  // (at most three); 0 turns either off.
  int richFrom = 4;
  int coinEvery = 6;
  float darkenPerLayer = 0.035f;  // of the colour, per layer
  float darkest = 0.45f;          // the most the colour loses
  glm::vec3 tint{1.0f};           // this mine's cast over every kind's colour
  int salt = 0;                   // one mine's pits differ from another's with the same seed
  std::string layer = "Prefabs/MineralLayer";  // the layer template, of this mine's pit size

  static void Reflect(engine::TypeBuilder<PitStyle>& t);

  // The family of the layer `depth` layers down, for the run's seed `seed`.
  LayerPattern PatternAt(uint64_t seed, int depth) const;
  // The kind of every cell of the layer `depth` layers down (coin blocks
  // aside), in the order of `cells`.
  std::vector<EPropType> KindsAt(uint64_t seed, int depth,
                                 const std::vector<LayerCell>& cells) const;
  // How many coin blocks the layer `depth` layers down holds.
  int CoinBlocksAt(int depth) const;
  // The share of the colour left at `depth`.
  float ShadeAt(int depth) const;

  // Gives the freshly cloned layer `depth` layers down its kinds, items and colours.
  void Paint(engine::GameObject& layer, int depth);

 private:
  std::vector<LayerPattern> Families() const;
  std::shared_ptr<engine::Material> MaterialFor(EPropType kind, int depth);
  // One darkened copy per kind and shade step, shared by every block that needs it.
  std::map<std::pair<int, int>, std::shared_ptr<engine::Material>> materials_;
};
