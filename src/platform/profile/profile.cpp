/*
 * Adds up the time spent in named sections, frame by frame, in one shared State reached through
 * S(). Section() turns a name into a lasting index, and Add() charges nanoseconds to that index
 * while recording is on. BeginFrame() and EndFrame() bracket a frame: the latter charges the whole
 * of it to the section "frame" and folds each touched slot's running sum into its worst frame.
 * Summary() reads the state into JSON without changing it.
 */
#include "platform/profile/profile.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <unordered_map>
#include <vector>

namespace engine::profile {
namespace {

struct Slot {
  std::string name;
  int64_t totalNs = 0;
  int64_t calls = 0;
  int64_t frameNs = 0;  // this frame so far
  int64_t worstFrameNs = 0;
  // True exactly while this slot's index is in State::touched, so that a frame lists it once.
  bool touched = false;
};

struct State {
  bool on = false;
  std::vector<Slot> slots;
  std::unordered_map<std::string, int> byName;
  std::vector<int> touched;  // slots with time in the current frame
  int64_t frames = 0;
  // Start of the open frame on the Now() clock, -1 while no frame is open.
  int64_t frameStart = -1;
  int frameSection = -1;
  std::vector<std::pair<std::string, double>> marks;
  std::vector<std::pair<std::string, std::vector<int64_t>>> figures;
};

State& S() {
  static State s;
  return s;
}

// Taken while the program's statics are set up, before main.
const int64_t g_programStart = Now();

// Visits the touched slots alone, so closing a frame costs nothing for sections that did not run
// in it.
void CloseFrameSlots(State& s) {
  for (int i : s.touched) {
    Slot& slot = s.slots[size_t(i)];
    slot.worstFrameNs = std::max(slot.worstFrameNs, slot.frameNs);
    slot.frameNs = 0;
    slot.touched = false;
  }
  s.touched.clear();
}

}  // namespace

bool enabled() {
  return S().on;
}

void SetEnabled(bool on) {
  State& s = S();
  s.on = on;
  if (!on) return;
  // Slots are emptied in place and keep their indices: the QUARRY_PROFILE macro holds an index in
  // a static for the whole run, and byName and frameSection refer to them too.
  for (Slot& slot : s.slots) slot = Slot{slot.name};
  for (auto& f : s.figures) f.second.clear();
  s.touched.clear();
  s.frames = 0;
  s.frameStart = -1;
}

int Section(const std::string& name) {
  State& s = S();
  auto it = s.byName.find(name);
  if (it != s.byName.end()) return it->second;
  const int id = int(s.slots.size());
  s.slots.push_back(Slot{name});
  s.byName.emplace(name, id);
  return id;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Add(int section, int64_t ns) {
  State& s = S();
  // A Scope begun while recording may end after it was turned off; its time is dropped here.
  if (!s.on || section < 0 || size_t(section) >= s.slots.size()) return;
  Slot& slot = s.slots[size_t(section)];
  slot.totalNs += ns;
  ++slot.calls;
  slot.frameNs += ns;
  if (!slot.touched) {
    slot.touched = true;
    s.touched.push_back(section);
  }
}

void BeginFrame() {
  State& s = S();
  if (!s.on) return;
  if (s.frameSection < 0) s.frameSection = Section("frame");
  s.frameStart = Now();
}

void EndFrame() {
  State& s = S();
  if (!s.on || s.frameStart < 0) return;
  // Charged before CloseFrameSlots(), so that the frame section's own worst frame takes this frame
  // in as well.
  Add(s.frameSection, Now() - s.frameStart);
  s.frameStart = -1;
  ++s.frames;
  CloseFrameSlots(s);
}

double SecondsSinceStart() {
  return double(Now() - g_programStart) * 1e-9;
}

void Mark(const std::string& name) {
  auto& marks = S().marks;
  for (const auto& m : marks)
    if (m.first == name) return;
  marks.emplace_back(name, SecondsSinceStart());
}

void Figure(const std::string& name, int64_t value) {
  State& s = S();
  if (!s.on) return;
  for (auto& f : s.figures) {
    if (f.first != name) continue;
    f.second.push_back(value);
    return;
  }
  s.figures.emplace_back(name, std::vector<int64_t>{value});
}

Json Summary() {
  State& s = S();
  // These point into s.slots, so no new section may be made while they are in use.
  std::vector<const Slot*> used;
  for (const Slot& slot : s.slots)
    if (slot.calls > 0) used.push_back(&slot);
  std::sort(used.begin(), used.end(), [](const Slot* a, const Slot* b) {
    return a->totalNs != b->totalNs ? a->totalNs > b->totalNs : a->name < b->name;
  });
  int64_t frameNs = 0;
  for (const Slot* slot : used)
    if (slot->name == "frame") frameNs = slot->totalNs;
  // With no finished frame the means divide by 1 and give the plain totals.
  const double frames = s.frames > 0 ? double(s.frames) : 1.0;
  Json sections = Json::array();
  for (const Slot* slot : used) {
    Json e = Json::object();
    e["name"] = slot->name;
    e["totalMs"] = double(slot->totalNs) * 1e-6;
    e["usPerFrame"] = double(slot->totalNs) * 1e-3 / frames;
    e["share"] = frameNs > 0 ? double(slot->totalNs) / double(frameNs) : 0.0;
    e["calls"] = slot->calls;
    // frameNs still counts here: a summary taken inside a frame comes before it is folded into
    // worstFrameNs.
    e["worstFrameUs"] = double(std::max(slot->worstFrameNs, slot->frameNs)) * 1e-3;
    sections.push_back(std::move(e));
  }
  Json out = Json::object();
  out["frames"] = s.frames;
  out["frameMsMean"] = double(frameNs) * 1e-6 / frames;
  out["sections"] = std::move(sections);
  Json figures = Json::object();
  for (const auto& [name, values] : s.figures) {
    if (values.empty()) continue;
    std::vector<int64_t> v = values;
    std::sort(v.begin(), v.end());
    Json e = Json::object();
    e["frames"] = int64_t(v.size());
    // The lower middle of an even count: a value some frame really had.
    e["median"] = v[(v.size() - 1) / 2];
    e["max"] = v.back();
    figures[name] = std::move(e);
  }
  out["figures"] = std::move(figures);
  Json marks = Json::object();
  for (const auto& [name, seconds] : s.marks) marks[name] = seconds;
  out["marks"] = std::move(marks);
  return out;
}

bool WriteSummary(const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f << Summary().dump(1) << "\n";
  return bool(f);
}

}  // namespace engine::profile
