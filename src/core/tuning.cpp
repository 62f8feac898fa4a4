/*
 * Fills the tuning numbers from JSON and keeps one shared copy for the run. Shipped loads the
 * file, Read assigns each number it finds and returns the names of the rest, and Shipped logs
 * those. The keys repeat the member names, so a renamed key has to change in the data as well.
 */
#include "core/tuning.h"

#include "platform/log/log.h"
#include "platform/resources/resources.h"

namespace {

template <class T>
bool ReadNumber(const engine::Json& data, const char* name, T& out) {
  // Data that is not an object fails for each name, so Read then reports them all.
  if (!data.is_object()) return false;
  auto it = data.find(name);
  if (it == data.end() || !it->is_number()) return false;
  out = it->get<T>();
  return true;
}

}  // namespace

std::vector<std::string> Tuning::Read(const engine::Json& data) {
  std::vector<std::string> missing;
  // Generic in the member, so that int and float fields share one path; a failed read leaves the
  // field as it was.
  auto read = [&](const char* name, auto& member) {
    if (!ReadNumber(data, name, member)) missing.emplace_back(name);
  };
  read("minInitNum", minInitNum);
  read("maxInitNum", maxInitNum);
  read("coinLayerCount", coinLayerCount);
  read("coinValue", coinValue);
  read("sellPrice", sellPrice);
  read("itemDisappearTime", itemDisappearTime);
  read("workerGradeUpIncreasement", workerGradeUpIncreasement);
  read("workerPriceIncreasement", workerPriceIncreasement);
  read("maxWorkerNumPerLevel", maxWorkerNumPerLevel);
  read("playerMovementSpeed", playerMovementSpeed);
  read("playerLoadCapacity", playerLoadCapacity);
  read("workerBasicLoadCapacity", workerBasicLoadCapacity);
  read("workerIncreaseLoadCapacity", workerIncreaseLoadCapacity);
  read("workerBasicSpeed", workerBasicSpeed);
  read("workerIncreaseSpeed", workerIncreaseSpeed);
  read("soilThickness", soilThickness);
  read("activeAirWallLayerIndex", activeAirWallLayerIndex);
  read("activeElevatorLayerIndex", activeElevatorLayerIndex);
  read("interludeTime", interludeTime);
  read("cameraMoveSensitivity", cameraMoveSensitivity);
  return missing;
}

const Tuning& Tuning::Shipped() {
  // Kept once read; a root without the file (a test's own asset folder) is
  // tried again on the next call.
  static Tuning shipped;
  static bool read = false;
  if (read) return shipped;
  const std::optional<engine::Json> data = engine::Resources::LoadJson(kTuningPath);
  if (!data) {
    engine::LogLine(std::string("The tuning numbers could not be read: ") + kTuningPath);
    // Still all zeros here. The reference stays good, and shows the real numbers once a later call
    // succeeds.
    return shipped;
  }
  for (const std::string& name : shipped.Read(*data))
    engine::LogLine(std::string("The tuning numbers lack ") + name + " in " + kTuningPath);
  // Set even when some numbers were lacking, so those are logged once and stay zero.
  read = true;
  return shipped;
}
