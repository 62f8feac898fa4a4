/*
 * Keeps the size and scale in globals shared by the whole process, raising non-positive sizes and
 * resetting a non-positive scale to 1.
 */
#include "platform/screen/screen.h"

namespace engine::Screen {
namespace {
int g_width = 540;
int g_height = 960;
float g_dpi = 1.0f;
}  // namespace

int width() {
  return g_width;
}
int height() {
  return g_height;
}
void SetSize(int w, int h) {
  g_width = w > 0 ? w : 1;
  g_height = h > 0 ? h : 1;
}
float dpiScale() {
  return g_dpi;
}
void SetDpiScale(float s) {
  g_dpi = s > 0 ? s : 1.0f;
}

}  // namespace engine::Screen
