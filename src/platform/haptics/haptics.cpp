#include "platform/haptics/haptics.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::Haptics {
namespace {
int g_requests = 0;
int g_last = 0;
}  // namespace

void Vibrate(int milliseconds) {
  const int ms = std::clamp(milliseconds, 1, 1000);
  ++g_requests;
  g_last = ms;
#ifdef __EMSCRIPTEN__
  // Browsers without the call (or that refuse it) simply do not vibrate.
  EM_ASM(
      {
        if (typeof navigator != "undefined" && navigator.vibrate) navigator.vibrate($0);
      },
      ms);
#endif
}

int requests() {
  return g_requests;
}
int lastMilliseconds() {
  return g_last;
}
void ResetForTests() {
  g_requests = 0;
  g_last = 0;
}

}  // namespace engine::Haptics
