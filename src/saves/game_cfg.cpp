/*
 * Turns saved games and sound switches into JSON text and back, and judges whether one save has
 * lost progress against another. Writing goes from the records through ToJson to SaveJson::Dump;
 * reading goes through SaveJson::Parse to FromJson, which passes members to small typed readers. A
 * FromJson that fails may leave its output partly filled, so ReadGameCfgs and ReadVolumeCfg fill a
 * local record and hand it out only on success. MissingMembers works on the JSON instead of the
 * records, because a record can't tell an absent member from one that holds its default.
 */
#include "saves/game_cfg.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#include "saves/save_json.h"

bool LevelsDate::Add(int id, LevelSaveDate date) {
  // The size before the push is the position the new entry will take, so the index must be filled
  // first. A duplicate id makes emplace fail before entries_ is touched, which keeps the two
  // containers in step.
  if (!index_.emplace(id, entries_.size()).second) return false;
  entries_.emplace_back(id, std::move(date));
  return true;
}

// The pointer leads into the entries_ vector, so a later Add, clear or RemoveUnless can leave it
// dangling. Use it before changing the table.
LevelSaveDate* LevelsDate::Find(int id) {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const LevelSaveDate* LevelsDate::Find(int id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

namespace SaveFormat {
namespace {

using engine::Json;

Json Vec3(glm::vec3 v) {
  Json j = Json::object();
  j["x"] = static_cast<double>(v.x);
  j["y"] = static_cast<double>(v.y);
  j["z"] = static_cast<double>(v.z);
  return j;
}

Json Text(const std::string& s) {
  // Null reads back as the empty default, because Member treats null like an absent member.
  return s.empty() ? Json(nullptr) : Json(s);
}

Json Ints(const std::vector<int>& v) {
  Json j = Json::array();
  for (int i : v) j.push_back(i);
  return j;
}

// Readers of one member: absent or null keeps `out`; a value of the wrong kind fails.
const Json* Member(const Json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// Takes whole numbers that fit an int and leaves `out` alone otherwise: 3000000000 is refused,
// being above 2147483647, and so is 5.0, which is stored as a floating-point number.
bool ReadInt(const Json& j, int& out) {
  // is_number_integer holds for unsigned values too. They are kept out of this branch because one
  // above the int64_t range would wrap to a negative number before the range check.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  return false;
}

bool ReadInt64Member(const Json& obj, const char* name, int64_t& out) {
  const Json* m = Member(obj, name);
  if (!m) return true;
  // Unsigned values are tested first, since is_number_integer below accepts them as well and 2^63
  // would come out negative.
  if (m->is_number_unsigned()) {
    const uint64_t v = m->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(v);
    return true;
  }
  if (!m->is_number_integer()) return false;
  out = m->get<int64_t>();
  return true;
}

bool ReadDoubleMember(const Json& obj, const char* name, double& out) {
  const Json* m = Member(obj, name);
  if (!m) return true;
  if (!m->is_number()) return false;
  const double v = m->get<double>();
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ReadFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // The test is written as a negated range so that NaN, for which both comparisons are false, is
  // refused too. Converting a double beyond the float range would be undefined behaviour.
  if (!(v >= -FLT_MAX && v <= FLT_MAX)) return false;
  out = static_cast<float>(v);
  return true;
}

bool ReadIntMember(const Json& obj, const char* name, int& out) {
  const Json* m = Member(obj, name);
  return !m || ReadInt(*m, out);
}

bool ReadTextMember(const Json& obj, const char* name, std::string& out) {
  const Json* m = Member(obj, name);
  if (!m) return true;
  if (!m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

// Components are written as they are read, so a bad "y" returns false with x already changed. A
// missing or null component keeps the value `out` came with.
bool ReadVec3(const Json& j, glm::vec3& out) {
  if (!j.is_object()) return false;
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    const Json* m = Member(j, names[i]);
    if (m && !ReadFloat(*m, out[i])) return false;
  }
  return true;
}

bool ReadVec3Member(const Json& obj, const char* name, glm::vec3& out) {
  const Json* m = Member(obj, name);
  return !m || ReadVec3(*m, out);
}

bool ReadIntsMember(const Json& obj, const char* name, std::vector<int>& out) {
  const Json* m = Member(obj, name);
  if (!m) return true;
  if (!m->is_array()) return false;
  // The list is built apart, so a bad element halfway leaves `out` as it was. A null element
  // counts as bad here, unlike in ReadVec3sMember.
  std::vector<int> v(m->size());
  for (size_t i = 0; i < m->size(); ++i)
    if (!ReadInt((*m)[i], v[i])) return false;
  out = std::move(v);
  return true;
}

bool ReadVec3sMember(const Json& obj, const char* name, std::vector<glm::vec3>& out) {
  const Json* m = Member(obj, name);
  if (!m) return true;
  if (!m->is_array()) return false;
  // Elements start at zero, and a null one stays there, which keeps the later positions at their
  // own indexes.
  std::vector<glm::vec3> v(m->size(), glm::vec3(0.0f));
  for (size_t i = 0; i < m->size(); ++i)
    if (!(*m)[i].is_null() && !ReadVec3((*m)[i], v[i])) return false;
  out = std::move(v);
  return true;
}

bool ParseId(const std::string& key, int& id) {
  const char* end = key.data() + key.size();
  auto r = std::from_chars(key.data(), end, id);
  // The whole key must be used up: "12" gives 12, while "12a", " 12", "+12" and a number too large
  // for int are refused.
  return !key.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

Json ToJson(const LevelSaveDate& d) {
  Json j = Json::object();
  j["buildingDate"] = Ints(d.buildingDate);
  j["slaveHouseDate"] = d.slaveHouseDate;
  j["allSlaveDate"] = Ints(d.allSlaveDate);
  Json positions = Json::array();
  for (glm::vec3 p : d.allSlavePosition) positions.push_back(Vec3(p));
  j["allSlavePosition"] = std::move(positions);
  j["curMineralLayerCount"] = d.curMineralLayerCount;
  j["nextLevelMoney"] = d.nextLevelMoney;
  return j;
}

Json ToJson(const GameCfg& g) {
  Json j = Json::object();
  j["name"] = Text(g.name);
  j["saveTime"] = Text(g.saveTime);
  j["money"] = g.money;
  j["curLevel"] = g.curLevel;
  j["playerPosition"] = Vec3(g.playerPosition);
  j["playerGrade"] = g.playerGrade;
  Json levels = Json::object();
  // JSON object keys are text, so id 12 becomes "12"; ParseId turns it back.
  for (const auto& [id, date] : g.levelsDate) levels[std::to_string(id)] = ToJson(date);
  j["levelsDate"] = std::move(levels);
  j["savedAt"] = g.savedAt;
  j["round"] = g.round;
  j["worldTime"] = g.worldTime;
  j["worldEarned"] = g.worldEarned;
  j["hintsShown"] = g.hintsShown;
  return j;
}

Json ToJson(const VolumeCfg& v) {
  Json j = Json::object();
  j["MusicOn"] = v.MusicOn;
  j["EffectOn"] = v.EffectOn;
  j["ShakeOn"] = v.ShakeOn;
  j["HapticsOn"] = v.HapticsOn;
  return j;
}

bool FromJson(const Json& j, LevelSaveDate& out) {
  if (!j.is_object()) return false;
  return ReadIntsMember(j, "buildingDate", out.buildingDate) &&
         ReadIntMember(j, "slaveHouseDate", out.slaveHouseDate) &&
         ReadIntsMember(j, "allSlaveDate", out.allSlaveDate) &&
         ReadVec3sMember(j, "allSlavePosition", out.allSlavePosition) &&
         ReadIntMember(j, "curMineralLayerCount", out.curMineralLayerCount) &&
         ReadIntMember(j, "nextLevelMoney", out.nextLevelMoney);
}

bool FromJson(const Json& j, GameCfg& out) {
  if (!j.is_object()) return false;
  if (!(ReadTextMember(j, "name", out.name) && ReadTextMember(j, "saveTime", out.saveTime) &&
        ReadIntMember(j, "money", out.money) && ReadIntMember(j, "curLevel", out.curLevel) &&
        ReadVec3Member(j, "playerPosition", out.playerPosition) &&
        ReadIntMember(j, "playerGrade", out.playerGrade) &&
        ReadIntMember(j, "hintsShown", out.hintsShown)))
    return false;
  // Members added later are extras: one that cannot be read keeps its
  // default (the readers change nothing on a refusal), and the progress in
  // the rest of the save still loads.
  (void)ReadInt64Member(j, "savedAt", out.savedAt);
  (void)ReadIntMember(j, "round", out.round);
  (void)ReadDoubleMember(j, "worldTime", out.worldTime);
  (void)ReadIntMember(j, "worldEarned", out.worldEarned);
  if (const Json* levels = Member(j, "levelsDate")) {
    if (!levels->is_object()) return false;
    // The levels are gathered in a local table, so a bad key or level returns before
    // out.levelsDate is replaced. With the member absent or null, the table in `out` stays as it
    // is.
    LevelsDate read;
    for (auto it = levels->begin(); it != levels->end(); ++it) {
      int id = 0;
      if (!ParseId(it.key(), id)) return false;
      LevelSaveDate date;
      // A null level is kept as a record with default values, so its id still counts as present.
      if (!it->is_null() && !FromJson(*it, date)) return false;
      // Differently written keys can give the same id, such as "7" and "07"; Add then keeps the
      // one met first.
      read.Add(id, std::move(date));
    }
    out.levelsDate = std::move(read);
  }
  return true;
}

bool FromJson(const Json& j, VolumeCfg& out) {
  if (!j.is_object()) return false;
  return ReadIntMember(j, "MusicOn", out.MusicOn) && ReadIntMember(j, "EffectOn", out.EffectOn) &&
         ReadIntMember(j, "ShakeOn", out.ShakeOn) && ReadIntMember(j, "HapticsOn", out.HapticsOn);
}

std::string WriteGameCfgs(const std::vector<GameCfg>& cfgs) {
  Json j = Json::array();
  for (const GameCfg& g : cfgs) j.push_back(ToJson(g));
  return SaveJson::Dump(j);
}

std::string WriteVolumeCfg(const VolumeCfg& cfg) {
  return SaveJson::Dump(ToJson(cfg));
}

// One entry that can't be read refuses the whole list, so a caller never gets part of the games.
// The text "[]" is a valid list and gives an empty vector, not nullopt.
std::optional<std::vector<GameCfg>> ReadGameCfgs(const std::string& text) {
  auto j = SaveJson::Parse(text);
  if (!j || !j->is_array()) return std::nullopt;
  std::vector<GameCfg> cfgs;
  cfgs.reserve(j->size());
  for (const Json& e : *j) {
    GameCfg g;
    if (!FromJson(e, g)) return std::nullopt;
    cfgs.push_back(std::move(g));
  }
  return cfgs;
}

std::optional<VolumeCfg> ReadVolumeCfg(const std::string& text) {
  auto j = SaveJson::Parse(text);
  VolumeCfg v;
  if (!j || !FromJson(*j, v)) return std::nullopt;
  return v;
}

// A const array at namespace scope would be local to this source file; the extern declaration in
// the included header gives it external linkage.
const char* const kRequiredGameMembers[7] = {
    "name", "saveTime", "money", "curLevel", "playerPosition", "playerGrade", "levelsDate"};
const char* const kRequiredLevelMembers[6] = {"buildingDate",         "slaveHouseDate",
                                              "allSlaveDate",         "allSlavePosition",
                                              "curMineralLayerCount", "nextLevelMoney"};

std::vector<std::string> MissingMembers(const std::string& text) {
  std::vector<std::string> missing;
  // The search before adding keeps each name single: two games that both lack "money" yield one
  // entry.
  auto note = [&missing](std::string name) {
    if (std::find(missing.begin(), missing.end(), name) == missing.end())
      missing.push_back(std::move(name));
  };
  auto j = SaveJson::Parse(text);
  if (!j || !j->is_array()) return {"the list"};
  for (const Json& g : *j) {
    if (!g.is_object()) {
      note("a saved game");
      continue;
    }
    // Only the presence of the key counts, so a null value passes. It has to, since ToJson writes
    // an empty name or saveTime as null.
    for (const char* m : kRequiredGameMembers)
      if (!g.contains(m)) note(m);
    auto levels = g.find("levelsDate");
    // An absent levelsDate was already noted by the loop above, and without an object there are no
    // levels to look into.
    if (levels == g.end() || !levels->is_object()) continue;
    for (const auto& [id, level] : levels->items()) {
      if (!level.is_object()) {  // the game never writes a level without its members
        note("a saved level");
        continue;
      }
      for (const char* m : kRequiredLevelMembers)
        if (!level.contains(m)) note(std::string("levelsDate.") + m);
    }
  }
  return missing;
}

// An empty list passes as well, since it holds no game that could lack a member.
bool HasEveryMember(const std::string& text) {
  return MissingMembers(text).empty();
}

bool LosesProgress(const GameCfg& later, const GameCfg& earlier) {
  const bool sameWorld = std::any_of(
      earlier.levelsDate.begin(), earlier.levelsDate.end(),
      [&later](const LevelsDate::Entry& e) { return later.levelsDate.Contains(e.first); });
  // Another world is assumed only when both saves have levels: ids 1 and 2 earlier against 3 later
  // returns false here. If `later` has no levels at all, the check goes on, and the loop below
  // reports the first earlier level as lost.
  if (!later.levelsDate.empty() && !earlier.levelsDate.empty() && !sameWorld) return false;
  if (later.playerGrade < earlier.playerGrade) return true;
  // Only the levels of `earlier` are walked, so a level found just in `later` is never a loss.
  for (const auto& [id, was] : earlier.levelsDate) {
    const LevelSaveDate* now = later.levelsDate.Find(id);
    if (!now) return true;
    // Gather stores the delivered total as the first element; an empty list counts as 0.
    const int delivered = now->buildingDate.empty() ? 0 : now->buildingDate.front();
    const int deliveredWas = was.buildingDate.empty() ? 0 : was.buildingDate.front();
    // Depth, deliveries and the number of workers must not fall. The two prices work the other
    // way, as what is left to pay: 300 before and 500 now means an instalment is gone. Worker
    // grades and positions are not compared.
    if (now->curMineralLayerCount < was.curMineralLayerCount || delivered < deliveredWas ||
        now->allSlaveDate.size() < was.allSlaveDate.size() ||
        now->slaveHouseDate > was.slaveHouseDate || now->nextLevelMoney > was.nextLevelMoney)
      return true;
  }
  return false;
}

}  // namespace SaveFormat
