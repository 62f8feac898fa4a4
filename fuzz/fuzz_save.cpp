// The save and volume readers on any bytes: never a crash, a hang or
// undefined behaviour; whatever reads, clamped to the game's bounds, writes a
// text that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "saves/game_cfg.h"
#include "persistence/save_bounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)SaveFormat::ReadVolumeCfg(text);
  (void)SaveFormat::MissingMembers(text);
  auto cfgs = SaveFormat::ReadGameCfgs(text);
  if (!cfgs) return 0;

  SaveBounds bounds;
  for (int id : {1, 2, 3}) bounds.levels[id].slaveHouseFullPrice = 150 * id;
  for (GameCfg& g : *cfgs) {
    ClampToBounds(g, bounds);
    if (SaveFormat::LosesProgress(g, g)) std::abort();
    if (!ClampToBounds(g, bounds).empty()) std::abort();  // clamping twice changes nothing
  }
  const std::string written = SaveFormat::WriteGameCfgs(*cfgs);
  auto again = SaveFormat::ReadGameCfgs(written);
  if (!again || SaveFormat::WriteGameCfgs(*again) != written) std::abort();
  // What the game writes is whole: a later load never takes it for damaged.
  if (!SaveFormat::MissingMembers(written).empty()) std::abort();
  return 0;
}
