#include "transport/ladders.h"

#include "platform/physics/physics.h"

void Ladder::Reflect(engine::TypeBuilder<Ladder>& t) {
  t.Field("enterPointDown", &Ladder::enterPointDown)
      .Field("exitPiontDown", &Ladder::exitPiontDown)
      .Field("enterPointUp", &Ladder::enterPointUp)
      .Field("exitPointUp", &Ladder::exitPointUp)
      .Field("movePoint", &Ladder::movePoint)
      .Field("upExitPoint", &Ladder::upExitPoint)
      .Field("downExitPoint", &Ladder::downExitPoint);
}

void Ladder::OnCreate() {
  engine::Transform& t = transform();
  auto collider = [&t](int i) -> engine::Collider* {
    engine::Transform* c = t.GetChild(i);
    return c ? c->gameObject().GetComponent<engine::Collider>() : nullptr;
  };
  auto point = [&t](int i) -> engine::GameObject* {
    engine::Transform* c = t.GetChild(i);
    return c ? &c->gameObject() : nullptr;
  };
  enterPointDown = collider(0);
  exitPiontDown = collider(1);
  enterPointUp = collider(2);
  exitPointUp = collider(3);
  movePoint = point(4);
  upExitPoint = point(5);
  downExitPoint = point(6);
}

void Ladders::Reflect(engine::TypeBuilder<Ladders>& t) {
  t.Field("ladders", &Ladders::ladders)
      .Field("firstLadder", &Ladders::firstLadder)
      .Field("lastLadder", &Ladders::lastLadder)
      .Field("ladderLength", &Ladders::ladderLength);
}

QUARRY_COMPONENT(Ladder);
QUARRY_COMPONENT(Ladders);
