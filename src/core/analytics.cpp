/*
 * Writes one log line in place of starting a service.
 */
#include "core/analytics.h"

#include "platform/log/log.h"

namespace Analytics {
void Initialize() {
  engine::LogLine("Analytics: local stand-in, no events are sent");
}
}  // namespace Analytics
