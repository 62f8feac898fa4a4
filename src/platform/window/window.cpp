#include "platform/window/window.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render_internal.h"
#include "platform/scene/world.h"
#include "platform/screen/screen.h"

namespace engine {

namespace {

bool KeyOf(SDL_Scancode sc, Key& out) {
  switch (sc) {
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_KP_1:
      out = Key::Alpha1;
      return true;
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_KP_2:
      out = Key::Alpha2;
      return true;
    case SDL_SCANCODE_3:
    case SDL_SCANCODE_KP_3:
      out = Key::Alpha3;
      return true;
    case SDL_SCANCODE_4:
    case SDL_SCANCODE_KP_4:
      out = Key::Alpha4;
      return true;
    case SDL_SCANCODE_UP:
      out = Key::Up;
      return true;
    case SDL_SCANCODE_DOWN:
      out = Key::Down;
      return true;
    case SDL_SCANCODE_LEFT:
      out = Key::Left;
      return true;
    case SDL_SCANCODE_RIGHT:
      out = Key::Right;
      return true;
    case SDL_SCANCODE_W:
      out = Key::W;
      return true;
    case SDL_SCANCODE_A:
      out = Key::A;
      return true;
    case SDL_SCANCODE_S:
      out = Key::S;
      return true;
    case SDL_SCANCODE_D:
      out = Key::D;
      return true;
    case SDL_SCANCODE_ESCAPE:
      out = Key::Escape;
      return true;
    default:
      return false;
  }
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, SDL_GLContext ctx, bool pauseWhenAway)
      : window_(w), context_(ctx), pauseWhenAway_(pauseWhenAway) {
    UpdateSize();
  }

  ~SdlWindow() override {
    render_internal::StopBackend();
    Audio::CloseDevice();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool PollEvents() override {
    SDL_Event e;
    bool keepRunning = true;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          keepRunning = false;
          break;
        case SDL_WINDOWEVENT:
          OnWindowEvent(e.window);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
              !touch_) {
            mouseDown_ = true;
            Input::FeedPointerDown(FromWindow(float(e.button.x), float(e.button.y)));
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID && !touch_)
            Input::FeedPointerMove(FromWindow(float(e.motion.x), float(e.motion.y)));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            Input::FeedPointerUp(FromWindow(float(e.button.x), float(e.button.y)));
          }
          break;
        // The first finger down is the primary pointer until it lifts.
        case SDL_FINGERDOWN:
          if (!touch_ && !mouseDown_) {
            touch_ = true;
            finger_ = e.tfinger.fingerId;
            Input::FeedPointerDown(FromNormalised(e.tfinger.x, e.tfinger.y));
          }
          break;
        case SDL_FINGERMOTION:
          if (touch_ && e.tfinger.fingerId == finger_)
            Input::FeedPointerMove(FromNormalised(e.tfinger.x, e.tfinger.y));
          break;
        case SDL_FINGERUP:
          if (touch_ && e.tfinger.fingerId == finger_) {
            touch_ = false;
            Input::FeedPointerUp(FromNormalised(e.tfinger.x, e.tfinger.y));
          }
          break;
        case SDL_KEYDOWN: {
          Key k;
          if (!e.key.repeat && KeyOf(e.key.keysym.scancode, k)) Input::FeedKeyDown(k);
          break;
        }
        case SDL_KEYUP: {
          Key k;
          if (KeyOf(e.key.keysym.scancode, k)) Input::FeedKeyUp(k);
          break;
        }
        default:
          break;
      }
    }
    return keepRunning;
  }

  void WaitForEvents(int timeoutMs) override { SDL_WaitEventTimeout(nullptr, timeoutMs); }

  void Present() override {
    render_internal::FinishFrame(drawW_, drawH_);
    SDL_GL_SwapWindow(window_);
  }

  bool SaveScreenshot(const std::string& path) override {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!render_internal::ReadFrame(w, h, rgba)) {
      LogLine("no frame has been rendered to save");
      return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
      LogLine("cannot write " + path);
      return false;
    }
    return true;
  }

  int drawableWidth() const override { return drawW_; }
  int drawableHeight() const override { return drawH_; }

 private:
  void UpdateSize() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    if (drawW_ <= 0 || drawH_ <= 0) {
      drawW_ = winW_;
      drawH_ = winH_;
    }
    Screen::SetSize(drawW_, drawH_);
    Screen::SetDpiScale(winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f);
  }

  // Window points, origin top left -> drawable pixels, origin bottom left.
  glm::vec2 FromWindow(float x, float y) const {
    float sx = winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f;
    float sy = winH_ > 0 ? float(drawH_) / float(winH_) : 1.0f;
    return {x * sx, float(drawH_) - y * sy};
  }
  glm::vec2 FromNormalised(float x, float y) const {
    return {x * float(drawW_), (1.0f - y) * float(drawH_)};
  }

  void OnWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
        UpdateSize();
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_FOCUS_LOST:
        SetPaused(true);
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A restored window that is still not focused stays paused.
        if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS))
          SetPaused(false);
        break;
      default:
        break;
    }
  }

  void SetPaused(bool paused) {
    if (!pauseWhenAway_ || paused == paused_) return;
    paused_ = paused;
    // A pointer held while the window goes away must not stay held.
    if (paused && (mouseDown_ || touch_)) {
      Input::FeedPointerUp(Input::pointerPosition());
      mouseDown_ = touch_ = false;
    }
    Audio::SetApplicationPaused(paused);
    if (World::HasCurrent()) World::Current().BroadcastAppPause(paused);
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
  bool mouseDown_ = false;
  bool touch_ = false;
  SDL_FingerID finger_ = 0;
  bool paused_ = false;
  bool pauseWhenAway_ = true;
};

}  // namespace

std::unique_ptr<Window> CreateWindow(const WindowOptions& options) {
  // Touches are read as touches; no mouse events are made up from them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogLine(std::string("cannot start the video system: ") + SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer
  SDL_Window* w = SDL_CreateWindow(
      options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
      options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    LogLine(std::string("cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    LogLine(std::string("cannot create an OpenGL ES 3 context: ") + SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w, ctx);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  auto window = std::make_unique<SdlWindow>(w, ctx, options.pauseWhenAway);
  if (!render_internal::StartBackend()) LogLine("drawing is off");
  if (options.audio) Audio::OpenDevice();
  return window;
}

}  // namespace engine
