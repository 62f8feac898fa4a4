// A frame profiler that needs no tools: named sections of the frame (phases,
// systems, hooks by component type, steps inside a system) add up their time
// while profiling is on, and a summary says where each frame's time went.
// Off, a section costs one test of a flag.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json/json.h"

namespace engine::profile {

bool enabled();
// Turns recording on or off; turning it on forgets what was recorded.
void SetEnabled(bool on);

// The slot of a section called `name`, made on first use. Names read like
// paths: "frame/fixed/physics/sync", "frame/update/Player".
int Section(const std::string& name);

// Time on the profiler's clock, in nanoseconds.
int64_t Now();
// Adds one call of `ns` nanoseconds to a section.
void Add(int section, int64_t ns);

// Times the enclosing block under a section.
class Scope {
 public:
  explicit Scope(int section) : section_(section), start_(enabled() ? Now() : -1) {}
  ~Scope() {
    if (start_ >= 0) Add(section_, Now() - start_);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  int section_;
  int64_t start_;
};

// Brackets one whole frame; the summary counts frames by these.
void BeginFrame();
void EndFrame();

// Notes the first time `name` happens (seconds since the program started),
// whether or not profiling is on: "firstPicture", "firstGameFrame". The
// summary lists them under "marks".
void Mark(const std::string& name);
double SecondsSinceStart();

// Records one frame's value of a figure counted per frame ("drawCalls",
// "triangles"), while profiling is on. The summary lists each figure under
// "figures" with the frames it was recorded in, its median and its maximum.
void Figure(const std::string& name, int64_t value);

// Every section with calls: total, mean per frame, share of the frame, calls,
// worst single frame; sorted by total time. Then the figures and marks.
Json Summary();
// The summary as indented JSON; false when the file cannot be written.
bool WriteSummary(const std::string& path);

}  // namespace engine::profile

#define QUARRY_PROFILE_CAT2(a, b) a##b
#define QUARRY_PROFILE_CAT(a, b) QUARRY_PROFILE_CAT2(a, b)
// Times the rest of the block as the section `name` (a constant string).
#define QUARRY_PROFILE(name)                                       \
  static const int QUARRY_PROFILE_CAT(quarry_section_, __LINE__) = \
      ::engine::profile::Section(name);                            \
  ::engine::profile::Scope QUARRY_PROFILE_CAT(                     \
      quarry_scope_, __LINE__)(QUARRY_PROFILE_CAT(quarry_section_, __LINE__))
