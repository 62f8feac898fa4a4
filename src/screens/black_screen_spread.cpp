#include "screens/black_screen_spread.h"

#include "core/game_manager.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(BlackScreenSpread);

const std::shared_ptr<engine::Material>& PostEffectBase::material() {
  if (!_material) _material = GenerateMaterial(shader);
  return _material;
}

std::shared_ptr<engine::Material> PostEffectBase::GenerateMaterial(
    const std::shared_ptr<engine::Shader>& shader) {
  if (!engine::Graphics::SupportsShader(shader.get())) return nullptr;
  auto made = std::make_shared<engine::Material>(shader);
  made->name = shader->name() + " (effect)";
  return made;
}

void BlackScreenSpread::Reflect(engine::TypeBuilder<BlackScreenSpread>& t) {
  t.Field("shader", &BlackScreenSpread::shader)
      .Field("radius", &BlackScreenSpread::radius)
      .Field("center", &BlackScreenSpread::center)
      .Field("useEdgeBlur", &BlackScreenSpread::useEdgeBlur)
      .Field("blur", &BlackScreenSpread::blur);
  t.Method("Begin", &BlackScreenSpread::Begin);
}

void BlackScreenSpread::OnCreate() {
  EventManager& bus = EventManager::Instance();
  bus.AddListener(EEventType::LoadEvent, EventListener(this, &BlackScreenSpread::LoadEvent));
  bus.AddListener(EEventType::SaveEvent, EventListener(this, &BlackScreenSpread::SaveEvent));
}

void BlackScreenSpread::OnDestroy() {
  EventManager& bus = EventManager::Instance();
  bus.DeleteListener(EEventType::LoadEvent, EventListener(this, &BlackScreenSpread::LoadEvent));
  bus.DeleteListener(EEventType::SaveEvent, EventListener(this, &BlackScreenSpread::SaveEvent));
}

// The scene starts by loading the save, which happens before any listener
// could hear of it: the first frame plays that load's transition.
void BlackScreenSpread::OnStart() {
  Begin();
}

void BlackScreenSpread::LoadEvent(const EventDate::Event&) {
  Begin();
}

void BlackScreenSpread::SaveEvent(const EventDate::Event&) {}

// From black: the level is rebuilt behind a closed screen, then revealed.
void BlackScreenSpread::Begin() {
  isInterlude = true;
  interludeTime = GameManager::Instance().tuning.interludeTime;
  radius = 0.0f;
}

void BlackScreenSpread::OnUpdate() {
  if (!isInterlude) return;
  interludeTime -= engine::Time::deltaTime();
  if (interludeTime < 0.0f) {
    radius += (1.0f - radius) * kStep;
    // It ends once open, however long the countdown had to run.
    if (1.0f - radius < kOpenEnough) {
      radius = 1.0f;
      isInterlude = false;
    }
  } else {
    radius += (0.0f - radius) * kStep;
  }
}

void BlackScreenSpread::OnPostRender() {
  const std::shared_ptr<engine::Material>& m = material();
  if (!m) return;  // the picture stays as rendered
  m->SetFloat("_Center_X", center.x);
  m->SetFloat("_Center_Y", center.y);
  m->SetFloat("_Radius", radius);
  m->SetFloat("_Sharp", useEdgeBlur ? blur : kSharpEdge);
  // A fully open circle changes nothing: skip the extra pass.
  if (radius >= 1.0f) return;
  engine::Graphics::Blit(m);
}
