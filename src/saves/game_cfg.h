// The records of the save files: a saved game (GameCfg), the saved state of
// one level (LevelSaveDate) and the sound switches (VolumeCfg), with their
// JSON forms. Members are listed in file order.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/json/json.h"
#include "platform/scene/scene.h"

class Level1;

class LevelSaveDate {
 public:
  // Every member empty (used when a file is read).
  LevelSaveDate() = default;
  // Gathers the saved state of a running level.
  explicit LevelSaveDate(const Level1& level);

  // The gathering itself, for any level type with the controller's fields
  // (`structureGroup`, `slaveHouse`, `allSlave`, `curMineralLayerCount`,
  // `passageway`) and the component types found on its objects: the worker
  // house and the passageway (each with `price`) and the character (with
  // `curAttribute`). Missing objects or components count as 0; workers that
  // no longer exist are left out.
  template <class House, class Passage, class Character, class Level>
  static LevelSaveDate Gather(const Level& level);

  std::vector<int> buildingDate;
  int slaveHouseDate = 0;
  std::vector<int> allSlaveDate;
  std::vector<glm::vec3> allSlavePosition;
  int curMineralLayerCount = 0;
  int nextLevelMoney = 0;
};

// The saved levels keyed by level id, in the order they were added.
class LevelsDate {
 public:
  using Entry = std::pair<int, LevelSaveDate>;
  // False, and nothing changed, when the id is already there.
  bool Add(int id, LevelSaveDate date);
  LevelSaveDate* Find(int id);
  const LevelSaveDate* Find(int id) const;
  bool Contains(int id) const { return Find(id) != nullptr; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  // Keeps the entries for which keep(id) holds, in order.
  template <class Keep>
  void RemoveUnless(Keep keep) {
    std::vector<Entry> kept;
    for (auto& e : entries_)
      if (keep(e.first)) kept.push_back(std::move(e));
    clear();
    for (auto& e : kept) Add(e.first, std::move(e.second));
  }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  std::vector<Entry>::iterator begin() { return entries_.begin(); }
  std::vector<Entry>::iterator end() { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<int, size_t> index_;  // id -> position, so a long table reads in linear time
};

class GameCfg {
 public:
  std::string name;      // empty is written as null
  std::string saveTime;  // empty is written as null
  int money = 0;
  int curLevel = 0;
  glm::vec3 playerPosition{0.0f};
  int playerGrade = 0;
  // The hints for what comes later already shown, one bit each (Hints::Id).
  // Added later: a save without it has shown none.
  int hintsShown = 0;
  LevelsDate levelsDate;
  // Later members: a save without them reads as these defaults.
  int64_t savedAt = 0;     // wall clock of the save, seconds since 1970 UTC; 0: unknown
  int round = 1;           // times through the worlds, from 1
  double worldTime = 0.0;  // seconds played in the current world
  int worldEarned = 0;     // money earned in the current world
};

class VolumeCfg {
 public:
  int MusicOn = 0;  // 1 is on, anything else off
  int EffectOn = 0;
  // Added later: a file without them reads as on.
  int ShakeOn = 1;    // the camera shakes on a finished structure or layer
  int HapticsOn = 1;  // the phone vibrates on a finished structure or a hire
};

// JSON forms. A reader keeps the defaults of members that are missing or null
// and ignores members it does not know; it returns false when a member it
// knows has the wrong kind of value (the text is then not a save of ours).
namespace SaveFormat {
engine::Json ToJson(const LevelSaveDate& d);
engine::Json ToJson(const GameCfg& g);
engine::Json ToJson(const VolumeCfg& v);
bool FromJson(const engine::Json& j, LevelSaveDate& out);
bool FromJson(const engine::Json& j, GameCfg& out);
bool FromJson(const engine::Json& j, VolumeCfg& out);

std::string WriteGameCfgs(const std::vector<GameCfg>& cfgs);
std::string WriteVolumeCfg(const VolumeCfg& cfg);
// nullopt when the text is not a list of saved games.
std::optional<std::vector<GameCfg>> ReadGameCfgs(const std::string& text);
std::optional<VolumeCfg> ReadVolumeCfg(const std::string& text);

// The members every save of ours has held from the first version on. A save
// without one of them has had a member name damaged, and reading it would
// start that progress over. Members added later are not listed: old saves
// lack them, and their readers take a default.
extern const char* const kRequiredGameMembers[7];
extern const char* const kRequiredLevelMembers[6];

// The required members the text lacks, each named once ("money",
// "levelsDate.curMineralLayerCount"); empty for a file of ours. A text that
// is not a list of saved games lacks "the list".
std::vector<std::string> MissingMembers(const std::string& text);
bool HasEveryMember(const std::string& text);

// True when `later` lacks progress that `earlier` has: a level, depth,
// deliveries, workers, an instalment paid, or the player's grade. Money is
// left out, since spending it is progress too. A save of another world (no
// level id in common) is a world finished: the game only moves on through
// its worlds, so that is progress, not loss.
bool LosesProgress(const GameCfg& later, const GameCfg& earlier);
}  // namespace SaveFormat

// --- Implementation of the gathering ---

template <class House, class Passage, class Character, class Level>
LevelSaveDate LevelSaveDate::Gather(const Level& level) {
  LevelSaveDate d;
  int delivered = 0;
  if (auto* group = level.structureGroup.get()) delivered = group->totalDeliveredNum;
  d.buildingDate = {delivered};

  const engine::GameObject* house = level.slaveHouse.get();
  if (house)
    if (auto* h = house->template GetComponent<House>()) d.slaveHouseDate = h->price;
  // Workers are saved where the house puts new ones, not where they stand.
  const glm::vec3 workerSpot =
      (house ? house->transform().position() : glm::vec3(0.0f)) + glm::vec3(0.0f, 1.5f, 0.0f);
  for (const auto& worker : level.allSlave) {
    const engine::GameObject* w = worker.get();
    if (!w) continue;
    int grade = 0;
    if (auto* c = w->template GetComponent<Character>()) grade = c->curAttribute.CurGrade();
    d.allSlaveDate.push_back(grade);
    d.allSlavePosition.push_back(workerSpot);
  }

  d.curMineralLayerCount = level.curMineralLayerCount;
  if (const engine::GameObject* p = level.passageway.get())
    if (auto* pass = p->template GetComponent<Passage>()) d.nextLevelMoney = pass->price;
  return d;
}
