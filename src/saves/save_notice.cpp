#include "saves/save_notice.h"

#include "platform/debug/state_dump.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "saves/game_cfg_mgr.h"

QUARRY_COMPONENT(SaveNotice);

namespace {
const std::string kNothing;
// Scripts see what the player was told: the line on screen now and every
// line shown in this run, oldest first.
const bool kDumpRegistered = [] {
  engine::StateDump::Register(60, "saveNotice", [](engine::Json& out) {
    const SaveNotice* notice = engine::World::HasCurrent()
                                   ? engine::World::Current().FindComponent<SaveNotice>()
                                   : nullptr;
    out["saveNotice"] = notice ? notice->shown() : kNothing;
    engine::Json all = engine::Json::array();
    if (notice)
      for (const std::string& line : notice->history()) all.push_back(line);
    out["saveNotices"] = std::move(all);
  });
  return true;
}();
}  // namespace

void SaveNotice::Reflect(engine::TypeBuilder<SaveNotice>& t) {
  (void)kDumpRegistered;
  t.Field("text", &SaveNotice::text);
}

SaveNotice* SaveNotice::Create(engine::GameObject& uiRoot) {
  engine::World& world = uiRoot.world();
  // The holder stays active so that it can count down; the band under it,
  // with the line on it, shows and goes.
  engine::GameObject* holder = world.CreateObject("SaveNotice");
  auto* holderRect = holder->AddComponent<engine::RectTransform>();
  holder->transform().SetParent(&uiRoot.transform(), false);
  holderRect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  holderRect->SetOffsetMin({0.0f, 0.0f});
  holderRect->SetOffsetMax({0.0f, 0.0f});

  // A dark band across the top, below the money counter.
  engine::GameObject* obj = world.CreateObject("Band");
  auto* rect = obj->AddComponent<engine::RectTransform>();
  obj->transform().SetParent(&holder->transform(), false);
  rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  rect->SetPivot({0.5f, 1.0f});
  rect->SetSizeDelta({-60.0f, 110.0f});
  rect->SetAnchoredPosition({0.0f, -250.0f});
  auto* band = obj->AddComponent<engine::Image>();
  band->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.7f);
  band->raycastTarget = false;

  engine::GameObject* line = world.CreateObject("Line");
  auto* lineRect = line->AddComponent<engine::RectTransform>();
  line->transform().SetParent(&obj->transform(), false);
  lineRect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  lineRect->SetOffsetMin({20.0f, 10.0f});
  lineRect->SetOffsetMax({-20.0f, -10.0f});
  auto* label = line->AddComponent<engine::Text>();
  label->fontSize = 40.0f;
  label->alignment = engine::TextAlign::Center;
  label->verticalAlignment = engine::TextVerticalAlign::Middle;
  label->color = glm::vec4(1.0f, 0.85f, 0.3f, 1.0f);
  label->raycastTarget = false;

  auto* notice = holder->AddComponent<SaveNotice>();
  notice->text = label;
  obj->SetActive(false);
  return notice;
}

const std::string& SaveNotice::shown() const {
  const engine::Text* t = text.get();
  return t && t->gameObject().activeInHierarchy() ? t->text : kNothing;
}

void SaveNotice::Show(const std::string& line) {
  engine::Text* t = text.get();
  if (!t) return;
  t->SetText(line);
  // A run that fails every save shows the same line over and over: kept once.
  if (history_.empty() || history_.back() != line) {
    if (history_.size() >= kHistoryLines) history_.erase(history_.begin());
    history_.push_back(line);
  }
  Band(true);
  // The last sibling is drawn last, over everything else.
  transform().SetAsLastSibling();
  left_ = kShowSeconds;
}

void SaveNotice::Band(bool on) {
  if (engine::Text* t = text.get())
    if (engine::Transform* band = t->transform().parent()) band->gameObject().SetActive(on);
}

void SaveNotice::OnUpdate() {
  GameCfgMgr& mgr = GameCfgMgr::Instance();
  if (!startChecked_) {
    startChecked_ = true;
    failedSeen_ = mgr.failedSaves();
    if (const std::string line = mgr.StartNotice(); !line.empty()) Show(line);
  }
  if (mgr.failedSaves() != failedSeen_) {
    failedSeen_ = mgr.failedSaves();
    Show(mgr.savingOff() ? "Saving is off: progress is not being saved"
                         : "Saving failed: progress since the last save may be lost");
  }
  if (left_ > 0.0f) {
    left_ -= engine::Time::unscaledDeltaTime();
    if (left_ <= 0.0f) Band(false);
  }
}
