// The size of the screen in pixels (the window's drawable area, or a fixed
// virtual size headless). Cameras and the UI canvas read it.
#pragma once

namespace engine::Screen {

int width();
int height();
void SetSize(int width, int height);
float dpiScale();  // drawable pixels per window point
void SetDpiScale(float scale);

}  // namespace engine::Screen
