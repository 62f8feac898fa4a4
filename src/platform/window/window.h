// The application window: an SDL2 window with an OpenGL ES 3 context, its
// events fed to Input (mouse, touch, keys and gamepads), and the
// application's pause and resume notifications.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "quarry";
  bool vsync = true;        // off for benchmarks
  bool audio = true;        // open the audio device with the window
  bool fullscreen = false;  // F11 switches at any time
  std::string appId;        // the window class desktops match to the desktop entry
  std::string iconPath;     // a PNG; none when empty or unreadable
  // Losing focus or being minimised pauses the application. Runs driven by a
  // script or a frame count turn it off: a window that happens to lose focus
  // must not stop them.
  bool pauseWhenAway = true;
  // With audio: the device is opened by OpenAudio, not with the window (it
  // can take a tenth of a second, better spent after the first frames).
  bool audioLater = false;
};

class Window {
 public:
  virtual ~Window() = default;
  // Feeds pending events to Input; false once the user asked to quit.
  virtual bool PollEvents() = 0;
  // Sleeps until an event arrives or the time is up (a paused game waits
  // instead of spinning); the event is left for PollEvents.
  virtual void WaitForEvents(int /*timeoutMs*/) {}
  // Shows the frame just rendered.
  virtual void Present() = 0;
  // Off: the next frames are stepped without being drawn or shown (start-up
  // frames gone faster than the eye); the window keeps its last picture.
  virtual void SetFramesShown(bool /*shown*/) {}
  // Opens the audio device if the options asked for it later; once only.
  virtual void OpenAudio() {}
  // Writes the last rendered frame as PNG.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  // The drawable size in pixels (also what engine::Screen reports).
  virtual int drawableWidth() const { return 0; }
  virtual int drawableHeight() const { return 0; }
  virtual bool fullscreen() const { return false; }
  virtual void SetFullscreen(bool) {}
};

// nullptr (with a logged reason) when no window can be opened.
std::unique_ptr<Window> CreateWindow(const WindowOptions& options);

}  // namespace engine
