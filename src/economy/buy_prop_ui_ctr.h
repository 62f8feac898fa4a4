// One row of the worker hiring panel: a worker slot. An empty slot offers to
// hire a worker ("HIRE"), a slot with a worker shows its current and next
// values and offers to upgrade it ("UPGRADE"). A press pays the price at once
// and posts the request on the event bus; the panel carries it out when the
// bus delivers it.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "platform/scene/scene.h"

class Level1;

namespace engine {
class Text;
}

class BuyPropUICtr : public engine::Component {
 public:
  engine::Handle<engine::Text> grade;  // the grade block, shown for a worker only
  engine::Handle<engine::Text> curGrade;
  engine::Handle<engine::Text> nextGrade;
  engine::Handle<engine::Text> workerText;  // shown for an empty slot only
  engine::Handle<engine::Text> buttonText;
  engine::Handle<engine::Text> price;
  int slaveId = 0;
  int slaveGrade = 0;  // 0: empty slot
  int setPrice = 0;

 private:
  engine::Handle<Level1> curLevel;
  std::optional<glm::vec4> priceColor;

 public:
  static void Reflect(engine::TypeBuilder<BuyPropUICtr>& t);

  void SetData(int id, int grade, Level1* level);
  // Recomputes the texts and the price from the slot and the level.
  void Refresh();
  // The row's button: pays and posts the hire or upgrade request.
  void ButtonEvent();
  // The price turns red while the money does not cover it.
  void OnUpdate() override;

  Level1* CurLevel() const { return curLevel.get(); }
  // A worker at the highest grade: the row offers nothing and takes nothing.
  bool AtTopGrade() const;

  // Grade, load capacity and speed of a worker of that grade, one a line.
  static std::string GradeLines(int grade);
};
