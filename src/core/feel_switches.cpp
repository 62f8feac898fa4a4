#include "core/feel_switches.h"

#include <utility>

namespace feel {

namespace {

// Made on first use: the store hands its readers from a static initialiser
// of another file.
struct Readers {
  Reader shake;
  Reader haptics;
};

Readers& Current() {
  static Readers readers;
  return readers;
}

bool Read(const Reader& r) {
  return !r || r();
}

}  // namespace

void SetReaders(Reader shake, Reader haptics) {
  Current() = {std::move(shake), std::move(haptics)};
}

bool ShakeOn() {
  return Read(Current().shake);
}

bool HapticsOn() {
  return Read(Current().haptics);
}

}  // namespace feel
