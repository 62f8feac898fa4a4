/*
 * Shows one worker slot and sells its hire or upgrade. SetData fills the slot and calls Refresh,
 * which picks the hiring or the upgrade view from slaveGrade and leaves the price in setPrice.
 * OnUpdate tints that price, and ButtonEvent checks and charges the same value, so what is shown
 * is what is paid.
 */
#include "economy/buy_prop_ui_ctr.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/event_manager.h"
#include "core/feedback.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "economy/hiring.h"
#include "level/level1.h"
#include "platform/ui/ui.h"

QUARRY_COMPONENT(BuyPropUICtr);

namespace {

void ShowObject(const engine::Handle<engine::Text>& text, bool on) {
  if (engine::Text* t = text.get()) t->gameObject().SetActive(on);
}

void Write(const engine::Handle<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.get()) t->SetText(std::move(value));
}

}  // namespace

void BuyPropUICtr::Reflect(engine::TypeBuilder<BuyPropUICtr>& t) {
  t.Field("grade", &BuyPropUICtr::grade)
      .Field("curGrade", &BuyPropUICtr::curGrade)
      .Field("nextGrade", &BuyPropUICtr::nextGrade)
      .Field("workerText", &BuyPropUICtr::workerText)
      .Field("buttonText", &BuyPropUICtr::buttonText)
      .Field("price", &BuyPropUICtr::price)
      .Field("slaveId", &BuyPropUICtr::slaveId)
      .Field("slaveGrade", &BuyPropUICtr::slaveGrade)
      .Field("setPrice", &BuyPropUICtr::setPrice)
      .Field("curLevel", &BuyPropUICtr::curLevel);
  t.Method("Refresh", &BuyPropUICtr::Refresh);
  t.Method("ButtonEvent", &BuyPropUICtr::ButtonEvent);
}

std::string BuyPropUICtr::GradeLines(int grade) {
  const GameManager& gm = GameManager::Instance();
  // Computed in 64 bits and clamped to int: a base of 3 with 2 more a grade gives 11 at grade 4.
  const int64_t load = int64_t(gm.tuning.workerBasicLoadCapacity) +
                       int64_t(grade) * gm.tuning.workerIncreaseLoadCapacity;
  const int capacity = load > INT32_MAX ? INT32_MAX : load < INT32_MIN ? INT32_MIN : int(load);
  const float speed =
      gm.tuning.workerBasicSpeed + gm.tuning.workerIncreaseSpeed * static_cast<float>(grade);
  char speedText[32];
  // Seven significant digits without trailing zeros, so a float such as 1.2 reads "1.2" and not
  // its longer binary expansion.
  std::snprintf(speedText, sizeof speedText, "%.7g", static_cast<double>(speed));
  return std::to_string(grade) + "\n" + std::to_string(capacity) + "\n" + speedText;
}

void BuyPropUICtr::SetData(int id, int workerGrade, Level1* level) {
  slaveId = id;
  slaveGrade = workerGrade;
  curLevel = level;
  // Comes last, because Refresh reads the three fields set above.
  Refresh();
}

void BuyPropUICtr::Refresh() {
  const Level1* level = curLevel.get();
  if (slaveGrade != 0) {
    ShowObject(grade, true);
    ShowObject(workerText, false);
    const bool top = AtTopGrade();
    Write(curGrade, GradeLines(slaveGrade));
    // At the top grade both columns show the same values, and the price below becomes 0.
    Write(nextGrade, GradeLines(top ? slaveGrade : SaturatingAdd(slaveGrade, 1)));
    setPrice = level && !top ? hiring::HouseUpgradePrice(*level, slaveGrade) : 0;
    Write(buttonText, top ? "MAX" : "UPGRADE");
  } else {
    ShowObject(grade, false);
    ShowObject(workerText, true);
    // Counted from 1, as a person counts them.
    Write(workerText, "Worker " + std::to_string(SaturatingAdd(slaveId, 1)));
    // The hiring price follows the number of workers the level has now, not this slot's id;
    // without a level it is 0.
    setPrice = level ? hiring::HousePrice(*level, static_cast<int>(level->Workers().size())) : 0;
    Write(buttonText, "HIRE");
  }
  Write(price, std::to_string(setPrice));
}

bool BuyPropUICtr::AtTopGrade() const {
  // ButtonEvent asks this for empty slots too, so hiring works only while CanUpgrade accepts grade
  // 0.
  return !hiring::CanUpgrade(slaveGrade);
}

void BuyPropUICtr::OnUpdate() {
  // Repeated each frame because the money can change without a Refresh.
  Feedback::TintPrice(price.get(), setPrice, priceColor);
}

void BuyPropUICtr::ButtonEvent() {
  // A price of 0 at the top grade could pass as affordable, hence the separate grade test.
  if (!hiring::CanPay(setPrice) || AtTopGrade()) {
    Feedback::Refused();
    return;
  }
  // Paid at the press; the panel carries the hire or upgrade out when the
  // bus delivers the request.
  EventManager::Instance().DispatchEvent(
      EventDate::Event(EEventType::BuySlaveButtonEvent, slaveId));
  hiring::Pay(setPrice);
  // A hire goes from 0 to 1 here, so the next press is already judged by the new grade; the texts
  // and setPrice change only with the next Refresh.
  slaveGrade = SaturatingAdd(slaveGrade, 1);
}
