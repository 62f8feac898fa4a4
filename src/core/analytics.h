// The analytics service as the game sees it: initialised once at start. The
// desktop build has no analytics backend; the stand-in only says so.
#pragma once

namespace Analytics {
void Initialize();
}  // namespace Analytics
