// The screen transition: a full-screen effect on the main camera that shows
// the picture inside a circle and black outside it. On the game scene's first
// frame (the hand-over from the loading screen) and on every load the circle
// starts closed and opens from `center` until the whole picture shows; in
// between the effect passes the picture through unchanged in look.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "core/event_manager.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"

// A camera effect drawn through a material made from `shader` on first use.
class PostEffectBase : public engine::Component {
 public:
  std::shared_ptr<engine::Shader> shader;

  // The effect's material, made from `shader` on demand; null (and tried
  // again on the next read) while the shader cannot be used.
  const std::shared_ptr<engine::Material>& material();

 protected:
  // A new material using `shader`, or null when it is missing or unsupported.
  static std::shared_ptr<engine::Material> GenerateMaterial(
      const std::shared_ptr<engine::Shader>& shader);

 private:
  std::shared_ptr<engine::Material> _material;
};

class BlackScreenSpread : public PostEffectBase {
 public:
  // 0 is a closed (black) screen, 1 reaches the farthest corner.
  float radius = 1.0f;
  glm::vec2 center{0.5f, 0.5f};  // in 0..1 screen units
  bool useEdgeBlur = false;
  float blur = 10.0f;

  // The edge sharpness without blur.
  static constexpr float kSharpEdge = 200.0f;
  // The share of the remaining way the circle moves each frame.
  static constexpr float kStep = 0.1f;
  // Closer than this to open counts as open.
  static constexpr float kOpenEnough = 0.001f;

  static void Reflect(engine::TypeBuilder<BlackScreenSpread>& t);

  // Starts the transition.
  void LoadEvent(const EventDate::Event& evt);
  void SaveEvent(const EventDate::Event& evt);

  bool IsInterlude() const { return isInterlude; }
  float InterludeTime() const { return interludeTime; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPostRender() override;
  void OnDestroy() override;

 private:
  void Begin();

  float interludeTime = 0.0f;
  bool isInterlude = false;
};
