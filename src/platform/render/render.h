// Rendering: cameras and projections, lights, renderers with their own
// material instances, world texts, full-screen effects and the UI overlay.
// Include this one header.
//
// The render system runs in the render phase of the frame: every enabled
// camera (lowest `depth` first) draws the scene, batched by mesh and material
// with instancing; then the post-render hooks run (they may call
// Graphics::Blit) and enabled ScreenEffects draw; the overlay is drawn when the
// window presents. Headless nothing is drawn, but cameras, projections, text
// layout and resources all compute.
//
// Screen points are pixels with the origin at the bottom left of the screen
// (engine::Screen has its size); z of a screen point is the distance in world
// units in front of the camera.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/overlay.h"
#include "platform/scene/scene.h"

namespace engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its object's forward (+z) axis.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec4 backgroundColor{0.53f, 0.75f, 0.92f, 1.0f};
  bool clearColor = true;  // false: draw over what lower-depth cameras drew
  int depth = 0;           // draw order among cameras

  static void Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearColor", &Camera::clearColor)
        .Field("depth", &Camera::depth);
  }

  // The first enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main();
  // Enabled cameras on active objects, in draw order.
  static std::vector<Camera*> allCameras();

  float aspect() const;  // screen width / height
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  // x, y in screen pixels; z = distance in front of the camera (negative behind).
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  // The inverse: the world point at screen (x, y), z units in front of the camera.
  glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
  // x, y in 0..1 over the screen, z as above.
  glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
  glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
  // From the near plane through the screen point (z is ignored).
  Ray ScreenPointToRay(glm::vec3 screen) const;
  Ray ScreenPointToRay(glm::vec2 screen) const { return ScreenPointToRay(glm::vec3(screen, 0)); }

  void OnEnable() override;
  void OnDisable() override;
};

// A directional light along its object's forward axis, with a soft ambient
// term and a shadow cast on whatever lies below. The first enabled one lights
// the scene; without one a default light from above is used.
class Light : public Component {
 public:
  glm::vec4 color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 0.85f;
  glm::vec4 ambientColor{0.55f, 0.6f, 0.7f, 1.0f};
  float ambientIntensity = 0.5f;
  bool shadows = true;
  float shadowStrength = 0.45f;  // 0: no darkening, 1: black
  float shadowDistance = 40.0f;  // shadows are drawn this far around the camera's focus

  static void Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor)
        .Field("ambientIntensity", &Light::ambientIntensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowDistance", &Light::shadowDistance);
  }
  glm::vec3 direction() const;  // the way the light travels (unit)
  static Light* main();

  void OnEnable() override;
  void OnDisable() override;
};

// Text in the 3D world: a label on a sign or over a character. Its object's
// position is the anchor; `alignment` places the text around it. The text
// lies in the object's xy plane, readable from its -z side (like a Quad), or
// turns to face the camera when `faceCamera` is set.
class WorldText : public Component {
 public:
  std::string text;
  glm::vec4 color{1.0f};
  float size = 0.5f;  // line height in world units (times the object's scale)
  TextAlign alignment = TextAlign::Center;
  TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
  bool faceCamera = false;
  glm::vec4 outlineColor{0, 0, 0, 0};  // alpha 0: no outline
  std::shared_ptr<Font> font;          // default font when empty
  // The smallest line height it is drawn at, in pixels of a 1920-pixel-tall
  // screen (scaled alike on others): a far camera enlarges it. 0: no floor.
  float minPixelSize = 0.0f;
  // Drawn over the scene, so that no object in front of it hides it.
  bool onTop = false;
  // A plate behind the text (alpha 0: none), for a ground that may be as
  // light or as dark as the text itself.
  glm::vec4 plateColor{0, 0, 0, 0};
  // Texts that keep apart: one that would lie across another of them on the
  // screen is drawn lifted above it (two workers standing together).
  bool keepApart = false;
  // Lines it is lifted by, this frame, to keep apart (set as it is drawn).
  float lift = 0.0f;
  // Below 0: drawn wherever it falls. Otherwise drawn only while the whole
  // of it is on the screen and at least this share of the screen's height
  // above its bottom (a strip a banner covers): a sign cut in half reads wrong.
  // Texts side by side under one parent that both keep clear go together.
  float clearOfBottom = -1.0f;

  static void Reflect(TypeBuilder<WorldText>& t) {
    t.Field("text", &WorldText::text)
        .Field("color", &WorldText::color)
        .Field("size", &WorldText::size)
        .Field("alignment", &WorldText::alignment)
        .Field("verticalAlignment", &WorldText::verticalAlignment)
        .Field("faceCamera", &WorldText::faceCamera)
        .Field("outlineColor", &WorldText::outlineColor)
        .Field("font", &WorldText::font)
        .Field("minPixelSize", &WorldText::minPixelSize)
        .Field("onTop", &WorldText::onTop)
        .Field("plateColor", &WorldText::plateColor)
        .Field("keepApart", &WorldText::keepApart)
        .Field("clearOfBottom", &WorldText::clearOfBottom);
  }
  void SetText(std::string t) { text = std::move(t); }
  // Size of the laid-out text in world units (before the object's scale).
  glm::vec2 extent() const;
  // Whether `clearOfBottom` keeps it from being drawn through `cam` now.
  bool CutOff(const Camera& cam) const;
  // How much the drawing through `cam` enlarges it to keep minPixelSize (1: not at all).
  float ScreenScale(const Camera& cam) const;
  // Where it is drawn through `cam`: screen pixels (origin bottom left) of
  // its bounds and of one line's height. `inView` is false when it is
  // behind the camera or empty.
  struct ScreenBox {
    glm::vec2 min{0.0f}, max{0.0f};
    float lineHeight = 0.0f;
    bool inView = false;
  };
  ScreenBox ScreenBoxThrough(const Camera& cam) const;

  void OnEnable() override;
  void OnDisable() override;
};

// A full-screen effect: after the cameras have drawn, the picture is redrawn
// through `material` (whose shader receives the picture as "_MainTex"). A
// missing material or unsupported shader leaves the picture as it is.
class ScreenEffect : public Component {
 public:
  std::shared_ptr<Material> material;

  static void Reflect(TypeBuilder<ScreenEffect>& t) {
    t.Field("material", &ScreenEffect::material);
  }
  void OnEnable() override;
  void OnDisable() override;
};

namespace Graphics {

// Whether a window with GL is drawing (false headless).
bool active();
// From an OnPostRender hook: redraws the rendered picture through `material`
// (the picture is its "_MainTex"). A null material or unsupported shader does
// nothing, which leaves the picture unchanged.
void Blit(const std::shared_ptr<Material>& material);
// True when `shader` can be used on this device (sources present; with a
// window, compiled and linked).
bool SupportsShader(const Shader* shader);

struct FrameStats {
  int drawCalls = 0;  // instanced draws issued
  int instances = 0;  // objects drawn
  int culled = 0;     // renderers skipped outside the view
  int triangles = 0;  // of the objects drawn (shadows and outlines aside)
  int cameras = 0;
  int blits = 0;
};
// Figures of the last frame drawn.
const FrameStats& lastFrameStats();
// Instancing on (default) or one draw per object (benchmarks compare the two).
void SetBatching(bool on);
bool batching();

}  // namespace Graphics
}  // namespace engine
