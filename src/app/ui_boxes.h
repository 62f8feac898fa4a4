// `--ui-boxes FILE`: where every text and button of the last frame is on the
// screen, as JSON, for checks of readability and of tap targets against the
// screenshot of the same frame.
#pragma once

#include <string>

#include "platform/json/json.h"

namespace app {

// The boxes of the current world's frame:
//   {"screen": [w, h],
//    "texts": [{"path", "text", "box": [x, y, w, h], "px", "color", "outline",
//               "outlinePx", "world", "covered"}],
//    "buttons": [{"path", "box", "interactable"}]}
// Boxes are screen pixels with the origin at the top left (as in the PNG);
// "px" is the font size in pixels; a text is "covered" when a graphic drawn
// after it (not its own) lies over its middle.
engine::Json UiBoxes();
bool WriteUiBoxes(const std::string& file);

}  // namespace app
