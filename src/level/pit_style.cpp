/*
 * Works out each layer's pattern, kinds, extra items and colours from the run's seed, the mine's
 * salt and the depth, so the same three values give the same layer again. Paint drives it: it
 * turns blocks into cells, KindsAt scores them with Field and hands out kinds by rank, and
 * MaterialFor supplies the shaded copies. The pattern, the kinds and the coins draw from separate
 * LayerDice streams, told apart by the purpose numbers 1, 2 and 3. Within a stream the order of
 * draws matters: an added or moved draw changes the layers of existing seeds.
 */
#include "level/pit_style.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "level/mineral.h"
#include "platform/random/random.h"
#include "platform/render/material.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"

namespace {

constexpr std::string_view kPatternNames[kLayerPatternCount] = {
    "Stripes", "Rings", "Checker", "Spots", "Diamond", "Waves", "Cross"};
constexpr int kMaxCoinBlocks = 3;
constexpr float kOddLayerShade = 0.88f;

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A stream of numbers in [0, 1) for one layer of one mine of one run.
class LayerDice {
 public:
  // Each value is mixed in before the next is added, so swapping salt and depth gives another
  // stream. The casts through uint32_t keep a negative int from filling the upper half with ones.
  LayerDice(uint64_t seed, int salt, int depth, uint64_t purpose)
      : state_(Mix(Mix(Mix(seed) ^ uint64_t(uint32_t(salt))) ^ uint64_t(uint32_t(depth))) ^
               purpose) {}
  uint64_t Next() { return state_ = Mix(state_); }
  // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result stays
  // below 1, so int(Unit() * 4) is 0 to 3.
  float Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t state_;
};

float Frac(float x) {
  return x - std::floor(x);
}

// The value of the layer's pattern at each cell: blocks with close values get
// the same kind, so the pattern shows as the shapes of its kinds.
std::vector<float> Field(LayerPattern p, LayerDice& d, const std::vector<LayerCell>& cells) {
  float lo = 1e9f, hi = -1e9f;
  for (const LayerCell& c : cells) lo = std::min({lo, c.u, c.v}), hi = std::max({hi, c.u, c.v});
  // Half the layer's extent, measured over both axes together: cells from -2 to 2 give 2. The
  // floor of 1 keeps a layer of one cell from shrinking every range to nothing.
  const float half = cells.empty() ? 1.0f : std::max(1.0f, 0.5f * (hi - lo));
  // All parameters are drawn whatever the pattern is, so the noise KindsAt draws afterwards starts
  // at the same place in the stream for each family.
  const float cx = d.Range(-0.6f, 0.6f) * half, cz = d.Range(-0.6f, 0.6f) * half;
  const float phase = d.Unit();
  const float width = d.Range(2.0f, 3.5f);
  const float angle = float(int(d.Unit() * 4.0f)) * 0.785398f + d.Range(-0.15f, 0.15f);
  const float ca = std::cos(angle), sa = std::sin(angle);
  glm::vec2 spots[5];
  // The braces fix the order of the two draws, x before y; arguments of an ordinary function call
  // could be evaluated either way round.
  for (glm::vec2& s : spots) s = {d.Range(-0.9f, 0.9f) * half, d.Range(-0.9f, 0.9f) * half};
  const int spotCount = 3 + int(d.Unit() * 3.0f);
  const int square = 2 + int(d.Unit() * 2.0f);
  std::vector<float> out;
  out.reserve(cells.size());
  for (const LayerCell& c : cells) {
    const float du = c.u - cx, dv = c.v - cz;
    float f = 0.0f;
    switch (p) {
      case LayerPattern::Stripes:
        f = Frac((c.u * ca + c.v * sa) / width + phase);
        break;
      case LayerPattern::Rings:
        f = Frac(std::sqrt(du * du + dv * dv) / width + phase);
        break;
      case LayerPattern::Checker:
        f = float((int(std::floor(c.u / square + phase)) + int(std::floor(c.v / square + phase))) &
                  1);
        // Squares of one colour land in 0.25 to 0.45 and the others in 0.75 to 0.95. The bands
        // stay apart, while the small ramp ranks cells within a colour.
        f = 0.25f + 0.5f * f + 0.2f * Frac((du * 0.37f + dv * 0.61f) / width);
        break;
      case LayerPattern::Spots: {
        float best = 0.0f;
        for (int i = 0; i < spotCount; ++i) {
          const glm::vec2 s = glm::vec2(c.u, c.v) - spots[i];
          best = std::max(best, 1.0f - std::sqrt(s.x * s.x + s.y * s.y) / (1.2f * width));
        }
        // Cells farther than 1.2 widths from each spot tie at 0, and the noise in KindsAt then
        // orders them.
        f = best;
        break;
      }
      case LayerPattern::Diamond:
        f = Frac((std::abs(du) + std::abs(dv)) / width + phase);
        break;
      case LayerPattern::Waves:
        f = 0.5f + 0.5f * std::sin((c.u * ca + c.v * sa) * 1.1f +
                                   1.6f * std::sin(c.v * ca - c.u * sa) + 6.283f * phase);
        break;
      case LayerPattern::Cross:
        f = 1.0f - std::min(std::abs(du), std::abs(dv)) / (half + 1.0f);
        break;
    }
    out.push_back(f);
  }
  return out;
}

}  // namespace

std::optional<LayerPattern> LayerPatternFromName(std::string_view name) {
  for (int i = 0; i < kLayerPatternCount; ++i)
    if (kPatternNames[i] == name) return LayerPattern(i);
  return std::nullopt;
}

void PitStyle::Reflect(engine::TypeBuilder<PitStyle>& t) {
  t.Field("patterns", &PitStyle::patterns)
      .Field("kinds", &PitStyle::kinds)
      .Field("shares", &PitStyle::shares)
      .Field("deepShares", &PitStyle::deepShares)
      .Field("deepAt", &PitStyle::deepAt)
      .Field("richFrom", &PitStyle::richFrom)
      .Field("coinEvery", &PitStyle::coinEvery)
      .Field("darkenPerLayer", &PitStyle::darkenPerLayer)
      .Field("darkest", &PitStyle::darkest)
      .Field("tint", &PitStyle::tint)
      .Field("salt", &PitStyle::salt)
      .Field("layer", &PitStyle::layer);
}

std::vector<LayerPattern> PitStyle::Families() const {
  std::vector<LayerPattern> out;
  for (const std::string& name : patterns)
    if (auto p = LayerPatternFromName(name)) out.push_back(*p);
  // PatternAt divides by the size of this list, so it must not be empty; unknown names are dropped
  // above.
  if (out.empty()) out.push_back(LayerPattern::Stripes);
  return out;
}

LayerPattern PitStyle::PatternAt(uint64_t seed, int depth) const {
  const std::vector<LayerPattern> f = Families();
  const int n = int(f.size());
  // Each layer steps on from the one above by 1 .. n-1 places, so no two
  // layers in a row share a family when the mine names more than one.
  int index = int(LayerDice(seed, salt, 0, 1).Next() % uint64_t(n));
  // The walk starts at the surface every time, so its cost grows with the depth. The cap bounds
  // it, and deeper layers repeat the pattern found there.
  const int last = std::clamp(depth, 0, 100000);
  for (int d = 1; d <= last && n > 1; ++d)
    index = (index + 1 + int(LayerDice(seed, salt, d, 1).Next() % uint64_t(n - 1))) % n;
  return f[size_t(index)];
}

// Ranks the cells by field value and gives each kind its quota of neighbouring ranks, so the
// quotas hold whatever the pattern's range of values. With 10 cells and shares 2, 1, 1, each rarer
// kind gets 2.5 rounded to 3, and the first kind keeps the 4 lowest cells.
std::vector<EPropType> PitStyle::KindsAt(uint64_t seed, int depth,
                                         const std::vector<LayerCell>& cells) const {
  const size_t count = cells.size();
  if (kinds.empty()) return std::vector<EPropType>(count, EPropType::Soil);
  LayerDice dice(seed, salt, depth, 2);
  std::vector<float> field = Field(PatternAt(seed, depth), dice, cells);
  // A hair of noise orders blocks of equal value without a visible seam.
  for (float& f : field) f += 1e-4f * dice.Unit();
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return field[a] < field[b]; });

  // With deepAt 20, depth 5 gives k = 0.25, so a share going from 0.6 to 0.2 stands at 0.5. A
  // deepAt of 0 or less uses the deep shares from the surface on.
  const float k = deepAt > 0 ? std::clamp(float(depth) / float(deepAt), 0.0f, 1.0f) : 1.0f;
  std::vector<float> share(kinds.size(), 0.0f);
  float total = 0.0f;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const float a = i < shares.size() ? shares[i] : 0.0f;
    const float b = i < deepShares.size() ? deepShares[i] : a;
    share[i] = std::max(0.0f, a + (b - a) * k);
    total += share[i];
  }
  std::vector<EPropType> out(count, kinds.front());
  if (total <= 0.0f) return out;
  // Rarest first from the top of the field down; the commonest kind takes
  // what is left.
  size_t top = count;
  // Stops before index 0, since the fill above already gave every cell the first kind. The min
  // keeps rounded-up quotas from taking more cells than are left.
  for (size_t i = kinds.size(); i-- > 1;) {
    const size_t n = std::min(top, size_t(std::lround(double(share[i] / total) * double(count))));
    for (size_t j = 0; j < n; ++j) out[order[top - 1 - j]] = kinds[i];
    top -= n;
  }
  return out;
}

int PitStyle::CoinBlocksAt(int depth) const {
  if (coinEvery <= 0 || richFrom <= 0 || depth < richFrom) return 0;
  // With richFrom 4 and coinEvery 6, depth 4 gives 1, depth 10 gives 2, and depth 16 and beyond
  // give 3.
  return std::min(kMaxCoinBlocks, 1 + (depth - richFrom) / coinEvery);
}

float PitStyle::ShadeAt(int depth) const {
  const float dark =
      1.0f - std::clamp(darkenPerLayer * float(std::max(depth, 0)), 0.0f, std::max(darkest, 0.0f));
  // Every other layer a shade lighter, so the one under the last blocks of a
  // layer never looks like it.
  return depth % 2 ? dark * kOddLayerShade : dark;
}

std::shared_ptr<engine::Material> PitStyle::MaterialFor(EPropType kind, int depth) {
  // Depths past the darkest shade share two copies, one for odd layers, one for even.
  int step = std::max(depth, 0);
  // With darkest 0.45 and darkenPerLayer 0.035, steps is 13: depths 14, 16, 18 share step 14 and
  // depths 15, 17 share step 15. Going back by twos keeps the parity that ShadeAt reads.
  if (const int steps = darkenPerLayer > 0.0f ? int(std::ceil(darkest / darkenPerLayer)) : 0;
      step > steps)
    step = steps + 1 + (step - steps - 1) % 2;
  // A failed load leaves this entry null, so the next call for it tries again.
  auto& slot = materials_[{int(kind), step}];
  if (slot) return slot;
  auto base = engine::Resources::Load<engine::Material>("MaterIals/Dirt/Dirt_" +
                                                        std::string(EPropTypeName(kind)));
  if (!base) return nullptr;
  // Tinting a clone leaves the loaded material as it was; otherwise the shades of different depths
  // would multiply up.
  slot = base->Clone();
  const glm::vec4 c = base->color();
  slot->SetColor({glm::vec3(c) * tint * ShadeAt(step), c.a});
  return slot;
}

void PitStyle::Paint(engine::GameObject& layer, int depth) {
  std::vector<Mineral*> blocks;
  std::vector<LayerCell> cells;
  for (engine::Transform* b : layer.transform().children()) {
    auto* m = b->gameObject().GetComponent<Mineral>();
    if (!m) continue;
    const glm::vec3 p = b->localPosition();
    // Positions become block widths, so x = 3 at scale 1.5 is u = 2. The lower limit avoids
    // dividing by zero.
    const float size = std::max(std::abs(b->localScale().x), 1e-3f);
    blocks.push_back(m);
    cells.push_back({p.x / size, p.z / size});
  }
  const uint64_t seed = engine::Random::InitialSeed();
  const std::vector<EPropType> chosen = KindsAt(seed, depth, cells);
  // With one or two kinds no block counts as rare.
  const size_t rareFrom = kinds.size() > 2 ? kinds.size() - 2 : kinds.size();
  for (size_t i = 0; i < blocks.size(); ++i) {
    Mineral& m = *blocks[i];
    m.mineralType = chosen[i];
    const size_t rank = size_t(std::find(kinds.begin(), kinds.end(), chosen[i]) - kinds.begin());
    m.bonusItems = richFrom > 0 && depth >= richFrom && rank >= rareFrom ? 1 : 0;
    if (auto* r = m.GetComponent<engine::MeshRenderer>())
      if (auto mat = MaterialFor(chosen[i], depth)) r->SetSharedMaterial(std::move(mat));
  }
  // Runs after the kinds are set, so coins replace them. A block can be drawn twice, which makes
  // CoinBlocksAt an upper limit.
  LayerDice dice(seed, salt, depth, 3);
  for (int c = CoinBlocksAt(depth); c > 0 && !blocks.empty(); --c)
    blocks[size_t(dice.Next() % blocks.size())]->mineralType = EPropType::Coin;
}

QUARRY_COMPONENT(PitStyle);
