#include "platform/window/window.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/application/application.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render_internal.h"
#include "platform/scene/world.h"
#include "platform/screen/screen.h"

namespace engine {

namespace {

// Scancodes name physical keys, so W, A, S and D keep their place on other keyboard layouts. On
// false, out is left unset, so callers must test the result before reading it.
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
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      out = Key::Submit;
      return true;
    case SDL_SCANCODE_TAB:  // with Shift: FocusPrevious (see the key handler)
      out = Key::FocusNext;
      return true;
    default:
      return false;
  }
}

// A gamepad button the game reads as a key.
bool KeyOfButton(Uint8 button, Key& out) {
  // D-pad buttons are left out here because PadDirection reads them as a direction.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      out = Key::Submit;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      out = Key::Escape;
      return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      out = Key::FocusNext;
      return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      out = Key::FocusPrevious;
      return true;
    default:
      return false;
  }
}

// The direction of one gamepad: its left stick past a dead zone, else its
// d-pad. Up is +y.
glm::vec2 PadDirection(SDL_GameController* pad) {
  constexpr float kDeadZone = 0.25f;
  // Axis values reach 32767, so the division gives about -1 to 1. SDL counts stick y downwards,
  // hence the minus sign.
  glm::vec2 stick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f,
                  -SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f);
  float len = glm::length(stick);
  // A stick at (0.625, 0) has length 0.625 and gives (0.625 - 0.25) / 0.75 = 0.5, so (0.5, 0). The
  // test also keeps a centred stick, length 0, away from the division. The min caps corners, where
  // the raw length can exceed 1.
  if (len > kDeadZone) {
    // Rescaled so that the edge of the dead zone is a standstill.
    return stick / len * std::min(1.0f, (len - kDeadZone) / (1.0f - kDeadZone));
  }
  auto held = [pad](SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(pad, b) != 0;
  };
  // Opposite buttons cancel out; a diagonal such as right and up gives (1, 1), which is not
  // normalised.
  glm::vec2 d(0.0f);
  if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) d.x += 1;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) d.x -= 1;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_UP)) d.y += 1;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) d.y -= 1;
  return d;
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, SDL_GLContext ctx, bool pauseWhenAway, bool audioLater)
      : window_(w), context_(ctx), pauseWhenAway_(pauseWhenAway), audioLater_(audioLater) {
    UpdateSize();
#ifdef __EMSCRIPTEN__
    // A page going to the background runs no more frames, so its pause (and
    // the save with it) is taken in the page's own event, not the next frame.
    SDL_AddEventWatch(WatchPage, this);
    g_pageWindow = this;
#endif
  }

#ifdef __EMSCRIPTEN__
  // The page left (pagehide) or was hidden: pause, and so save, now.
  static void PageHidden() {
    if (g_pageWindow) g_pageWindow->SetPaused(true);
  }
#endif

  ~SdlWindow() override {
#ifdef __EMSCRIPTEN__
    SDL_DelEventWatch(WatchPage, this);
    g_pageWindow = nullptr;
#endif
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    Input::FeedStick({0, 0});
    render_internal::StopBackend();
    Audio::CloseDevice();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool PollEvents() override {
    SDL_Event e;
    // Local to one call: false comes back only from the call that drained SDL_QUIT, so the caller
    // must act on it. The rest of the queue is still handled.
    bool keepRunning = true;
    bool padsMoved = false;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          keepRunning = false;
          break;
        case SDL_WINDOWEVENT:
          OnWindowEvent(e.window);
          break;
        case SDL_MOUSEBUTTONDOWN:
          // While a finger holds the pointer, mouse presses and moves are ignored, so Input sees a
          // single pointer.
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
          // Testing mouseDown_ drops a release whose press was ignored or was already ended by
          // SetPaused.
          if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            Input::FeedPointerUp(FromWindow(float(e.button.x), float(e.button.y)));
          }
          break;
        // The first finger down is the primary pointer until it lifts.
        case SDL_FINGERDOWN:
          // A finger that lands while the pointer is taken stays ignored, even after the first one
          // lifts; it has to touch down anew.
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
          // Without the repeat test, holding F11 would flip the mode over and over. k is read only
          // after KeyOf has returned true.
          if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
            SetFullscreen(!fullscreen());
          else if (!e.key.repeat && KeyOf(e.key.keysym.scancode, k))
            Input::FeedKeyDown(
                k == Key::FocusNext && (e.key.keysym.mod & KMOD_SHIFT) ? Key::FocusPrevious : k);
          break;
        }
        case SDL_KEYUP: {
          Key k;
          // Releasing Tab feeds key-up for both focus keys, so whichever one went down is let go.
          if (KeyOf(e.key.keysym.scancode, k)) Input::FeedKeyUp(k);
          // Shift may have changed while Tab was down.
          if (e.key.keysym.scancode == SDL_SCANCODE_TAB) Input::FeedKeyUp(Key::FocusPrevious);
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          // For an added device, which is a device index; for a removed one it is an instance id,
          // hence the different lookup below.
          if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // Opening a gamepad that is already open returns the same pointer with one more
            // reference, so a pointer search finds duplicates.
            if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end()) {
              pads_.push_back(pad);
              const char* name = SDL_GameControllerName(pad);
              LogLine(std::string("gamepad: ") + (name ? name : "unnamed"));
            } else {
              SDL_GameControllerClose(pad);  // opened twice: drop the extra reference
            }
          }
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          std::erase_if(pads_, [&](SDL_GameController* pad) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which)
              return false;
            SDL_GameControllerClose(pad);
            return true;
          });
          // The direction is worked out again without the removed pad, so a stick held at
          // unplugging does not stay pushed.
          padsMoved = true;
          break;
        case SDL_CONTROLLERAXISMOTION:
          padsMoved = true;
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          // The d-pad arrives as button events, so a button can change the direction too.
          padsMoved = true;
          Key k;
          if (KeyOfButton(e.cbutton.button, k)) {
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
              Input::FeedKeyDown(k);
            else
              Input::FeedKeyUp(k);
          }
          break;
        }
        default:
          break;
      }
    }
    // Reads the present state of each pad once after the queue is empty, however many axis events
    // came in. Pads add up, so opposite pushes cancel out.
    if (padsMoved) {
      glm::vec2 dir(0.0f);
      for (SDL_GameController* pad : pads_) dir += PadDirection(pad);
      Input::FeedStick(dir);
    }
    return keepRunning;
  }

  bool fullscreen() const override {
    // The desktop flag contains the plain full-screen bit, so a nonzero result covers both modes.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  void SetFullscreen(bool on) override {
    if (on == fullscreen()) return;
    // Must be read before the switch; afterwards the window reports its full-screen size.
    if (on) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      LogWarning(std::string("cannot switch full screen: ") + SDL_GetError());
      return;
    }
    // Without a window manager nobody hands the old size back.
    if (!on && windowedW_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    // Refreshes the sizes now, so that code running before the next PollEvents does not use the
    // old ones.
    UpdateSize();
  }

  void WaitForEvents(int timeoutMs) override {
    // A page waits between its frames already; blocking would stall it.
    if (!Application::kInBrowser) SDL_WaitEventTimeout(nullptr, timeoutMs);
  }

  void SetFramesShown(bool shown) override {
    render_internal::SetFramesHidden(!shown);
  }

  void OpenAudio() override {
    // Cleared before the attempt, so a second call does nothing. It is false from the start when
    // audio is off or was opened with the window.
    if (!audioLater_) return;
    audioLater_ = false;
    Audio::OpenDevice();
  }

  void Present() override {
    // Skipping the swap as well is what leaves the last picture on screen.
    if (render_internal::FramesHidden()) return;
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
    // Every row filtered by the one above: a little larger than the
    // writer's own pick per row, and far quicker for a reader to undo.
    stbi_write_force_png_filter = 2;
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
      LogLine("cannot write " + path);
      return false;
    }
    return true;
  }

  int drawableWidth() const override {
    return drawW_;
  }
  int drawableHeight() const override {
    return drawH_;
  }

 private:
  void UpdateSize() {
    SDL_GetWindowSize(window_, &winW_, &winH_);
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    // Falls back to one pixel per point when no drawable size is reported.
    if (drawW_ <= 0 || drawH_ <= 0) {
      drawW_ = winW_;
      drawH_ = winH_;
    }
    // Pixels go to Screen, with pixels per point as the scale: 1080 pixels across 540 points give
    // 2.
    Screen::SetSize(drawW_, drawH_);
    Screen::SetDpiScale(winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f);
  }

  // Window points, origin top left -> drawable pixels, origin bottom left.
  glm::vec2 FromWindow(float x, float y) const {
    // With a 540x960 window and a 1080x1920 drawable, the point (100, 200) becomes (200, 1920 -
    // 400) = (200, 1520).
    float sx = winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f;
    float sy = winH_ > 0 ? float(drawH_) / float(winH_) : 1.0f;
    return {x * sx, float(drawH_) - y * sy};
  }
  glm::vec2 FromNormalised(float x, float y) const {
    // Touch positions are shares of the window from its top left: (0.25, 0.25) on 1080x1920 gives
    // (270, 1440).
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

#ifdef __EMSCRIPTEN__
  static inline SdlWindow* g_pageWindow = nullptr;
  static int WatchPage(void* self, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_HIDDEN)
      static_cast<SdlWindow*>(self)->SetPaused(true);
    return 0;
  }
#endif

  void SetPaused(bool paused) {
    // With pauseWhenAway_ off, neither the pointer, the audio nor the world is touched.
    if (!pauseWhenAway_ || paused == paused_) return;
    paused_ = paused;
    // A pointer held while the window goes away must not stay held.
    if (paused && (mouseDown_ || touch_)) {
      // Ends the press at the last known position. With both flags cleared, the real release that
      // may follow is not fed again.
      Input::FeedPointerUp(Input::pointerPosition());
      mouseDown_ = touch_ = false;
    }
    Audio::SetApplicationPaused(paused);
    // Components are told last, after the pointer and audio have changed; before a world exists
    // there is nobody to tell.
    if (World::HasCurrent()) World::Current().BroadcastAppPause(paused);
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  // win is in window points, draw in pixels; the two differ on high-DPI displays.
  int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
  // Zero until SetFullscreen first leaves windowed mode, so a window created full screen has no
  // size to restore.
  int windowedW_ = 0, windowedH_ = 0;  // the size to go back to from full screen
  // At most one of mouseDown_ and touch_ is true, and that one owns the pointer.
  bool mouseDown_ = false;
  bool touch_ = false;
  // Means something only while touch_ is true.
  SDL_FingerID finger_ = 0;
  bool paused_ = false;
  // Holds one open reference per gamepad, without duplicates.
  std::vector<SDL_GameController*> pads_;
  bool pauseWhenAway_ = true;
  // True while OpenAudio still has a device to open.
  bool audioLater_ = false;
};

void SetIcon(SDL_Window* w, const std::string& path) {
#ifdef __EMSCRIPTEN__
  // A page's icons are the manifest's; SDL's copy of the picture would only
  // bring its surface converters into the download.
  (void)w;
  (void)path;
#else
  if (path.empty()) return;
  int iw = 0, ih = 0, n = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &iw, &ih, &n, 4);
  if (!pixels) {
    LogWarning("no window icon: cannot read " + path);
    return;
  }
  if (SDL_Surface* icon =
          SDL_CreateRGBSurfaceWithFormatFrom(pixels, iw, ih, 32, iw * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
#endif
}

// The displays the environment names, for messages: "DISPLAY=:5", or that
// none is set.
std::string DisplayNames() {
  std::string names;
  for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    if (!names.empty()) names += ", ";
    names += std::string(var) + "=" + v;
  }
  return names.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : names;
}

bool VideoDriverAsked() {
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return v && *v;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The page calls it on pagehide (Module._quarry_page_hidden).
extern "C" EMSCRIPTEN_KEEPALIVE void quarry_page_hidden() {
  SdlWindow::PageHidden();
}
#endif

std::unique_ptr<Window> CreateWindow(const WindowOptions& options) {
#ifdef __EMSCRIPTEN__
  // The node build has no page to draw in.
  if (EM_ASM_INT({ return typeof document == 'undefined'; })) {
    LogError("cannot open a window: there is no page here");
    return nullptr;
  }
#endif
  // Touches are read as touches; no mouse events are made up from them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Desktops find the desktop entry, and with it the icon, by this class.
  // SDL reads these from the environment when video starts; a user's own
  // setting stays.
  if (!options.appId.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
  }
  SDL_SetHint("SDL_APP_NAME", options.title.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogError(std::string("cannot start the video system: ") + SDL_GetError() + " (" +
             DisplayNames() + ")");
    return nullptr;
  }
  // When no display can be opened SDL falls back to drawing off screen: a
  // game nobody sees. Only a driver asked for by name may do that.
  if (const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      (driver == "offscreen" || driver == "dummy") && !VideoDriverAsked()) {
    LogError("cannot open the display: " + DisplayNames());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Gamepads are optional; the game plays on without them.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    LogWarning(std::string("no gamepads: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer
  SDL_Window* w =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                           (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!w) {
    LogError(std::string("cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    LogError(std::string("cannot create an OpenGL ES 3 context: ") + SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SetIcon(w, options.iconPath);
  SDL_GL_MakeCurrent(w, ctx);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  const bool audioLater = options.audio && options.audioLater;
  auto window = std::make_unique<SdlWindow>(w, ctx, options.pauseWhenAway, audioLater);
  if (!render_internal::StartBackend()) LogWarning("drawing is off");
  if (options.audio && !audioLater) Audio::OpenDevice();
  return window;
}

}  // namespace engine
