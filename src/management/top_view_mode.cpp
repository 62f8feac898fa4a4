/*
 * Switches the game between normal play and an overhead view for managing the workers of one mine.
 * EnterButton only raises a static flag; OnUpdate takes it, has TopViewModeSet prepare the scene,
 * and then works in a fixed order: find the level under the camera, refresh the panel, follow or
 * pan, handle a tap, clamp. The current level, the selected worker with its index, and isfollow
 * are shared state that the buttons and the picking trigger change and later frames act on.
 * ExitTopViewMode is the counterpart of TopViewModeSet, so a change to one usually needs a
 * matching change in the other.
 */
#include "management/top_view_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "characters/camera_move.h"
#include "characters/player.h"
#include "core/feedback.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/ui_manager.h"
#include "economy/hiring.h"
#include "economy/slave_house.h"
#include "level/level1.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

QUARRY_COMPONENT(TopViewMode);
QUARRY_COMPONENT(SelectCollider);

bool TopViewMode::setTopViewMode = false;

namespace {

constexpr int kEntryChild = 2;
constexpr float kSwingSeconds = 0.5f;
constexpr float kPanPerAxis = 0.25f;
const glm::vec3 kPlayerBackAtHouse{0.0f, 1.0f, -3.0f};
// Used only when there is no current level to frame; otherwise FramingPosition works out the
// place.
const glm::vec3 kTopViewOffset{-9.0f, 0.0f, 3.0f};
constexpr float kMinX = -15.0f, kMaxX = 35.0f;
constexpr float kMinZ = -5.0f, kMaxZ = 35.0f;

// Decides which camera a followed worker needs: in these two states the pit camera, in any other
// state the main one.
bool InPit(const Player& p) {
  return p.curState == EBehaviourState::Mining || p.curState == EBehaviourState::LadderDown;
}

void Show(const engine::Handle<engine::Text>& text, bool on) {
  if (engine::Text* t = text.get()) t->gameObject().SetActive(on);
}

void Write(const engine::Handle<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.get()) t->SetText(std::move(value));
}

// The button whose object holds `text`, nearest first.
void SetInteractable(const engine::Handle<engine::Text>& text, bool on) {
  if (engine::Text* t = text.get())
    if (auto* b = t->gameObject().GetComponentInParent<engine::Button>()) b->interactable = on;
}

void Outline(engine::GameObject& worker, glm::vec4 colour, float width) {
  auto* skin = worker.GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  if (!skin) return;
  for (auto& m : skin->materials()) {
    if (!m) continue;
    m->SetColor("_OutlineColor", colour);
    m->SetFloat("_OutlineWidth", width);
  }
}

// Moves the MainCamera tag together with the enabled state, so a lookup by tag finds the camera
// that is drawing. Both pointers must be non-null; CameraSwitch checks that first.
void Retag(engine::Camera* on, engine::Camera* off) {
  off->SetEnabled(false);
  on->SetEnabled(true);
  on->gameObject().tag = "MainCamera";
  off->gameObject().tag = "Untagged";
}

}  // namespace

void TopViewMode::Reflect(engine::TypeBuilder<TopViewMode>& t) {
  t.Field("spwanEffect", &TopViewMode::spwanEffect)
      .Field("levelUpEffect", &TopViewMode::levelUpEffect)
      .Field("workerNumText", &TopViewMode::workerNumText)
      .Field("addWorkerPriceText", &TopViewMode::addWorkerPriceText)
      .Field("workerInfoText", &TopViewMode::workerInfoText)
      .Field("levelUpPriceText", &TopViewMode::levelUpPriceText)
      .Field("cameraHeight", &TopViewMode::cameraHeight)
      .Field("topViewAngle", &TopViewMode::topViewAngle)
      .Field("normalAngle", &TopViewMode::normalAngle)
      .Field("curLevel", &TopViewMode::curLevel)
      .Field("selectedWorker", &TopViewMode::selectedWorker)
      .Field("curSelectedWorkerIndex", &TopViewMode::curSelectedWorkerIndex)
      .Field("isfollow", &TopViewMode::isfollow)
      .Field("selectCollider", &TopViewMode::selectCollider)
      .Field("airWall", &TopViewMode::airWall);
  t.Method("BuyWorker", &TopViewMode::BuyWorker);
  t.Method("WorkerLevelUpButton", &TopViewMode::WorkerLevelUpButton);
  t.Method("WorkerSwitchButton", &TopViewMode::WorkerSwitchButton);
  t.Method("CancelFollow", &TopViewMode::CancelFollow);
  t.Method("ExitTopViewMode", &TopViewMode::ExitTopViewMode);
  t.Method("CameraSwitch", &TopViewMode::CameraSwitch);
  t.Method("EnterButton", &TopViewMode::EnterButton);
}

std::string TopViewMode::WorkerInfo(const Player& worker) {
  char speed[32];
  // Seven significant digits without trailing zeros: 2.0 prints as "2" and 0.1f as "0.1", not as
  // the longer value the float really holds.
  std::snprintf(speed, sizeof speed, "%.7g", static_cast<double>(worker.curAttribute.curMoveSpeed));
  return "Level:         " + std::to_string(worker.curAttribute.CurGrade()) +
         "\nSpeed:        " + speed +
         "\nStrength:  " + std::to_string(worker.curAttribute.loadCapacity);
}

engine::Camera* TopViewMode::MainCamera() const {
  return main.get();
}

// Looked up on each call rather than kept, because curLevel can change while the view is on.
engine::Camera* TopViewMode::PitCamera() const {
  Level1* level = curLevel.get();
  return level ? level->gameObject().GetComponentInChildren<engine::Camera>(true) : nullptr;
}

void TopViewMode::EnterButton() {
  setTopViewMode = true;
}

void TopViewMode::Panel(bool on) {
  if (engine::Transform* panel = transform().GetChild(0)) panel->gameObject().SetActive(on);
  if (engine::Transform* entry = transform().GetChild(kEntryChild))
    entry->gameObject().SetActive(!on);
}

void TopViewMode::ShowEntry() {
  engine::Transform* entry = transform().GetChild(kEntryChild);
  if (!entry) return;
  // Out of the way of an open screen, which draws below it.
  bool screenOpen = false;
  for (auto& h : UiManager::Instance().GetUIList())
    if (h && !h->destroyPending()) screenOpen = true;
  // The two flags are equal exactly when the control is in the wrong state (shown with a screen
  // open, or hidden with none), so SetActive is called only on a change although this runs each
  // frame.
  if (entry->gameObject().activeSelf() == screenOpen) entry->gameObject().SetActive(!screenOpen);
}

void TopViewMode::OnStart() {
  Panel(false);
  // Kept from the start because the MainCamera tag moves to the pit camera while that one is on; a
  // later lookup could return the wrong camera.
  main = engine::Camera::main();
  if (engine::GameObject* p = gameObject().world().Find("Player"))
    player = p->GetComponent<Player>();
}

// The level is chosen first, since the camera target below depends on it.
void TopViewMode::TopViewModeSet() {
  GameManager::Instance().topViewMode = true;
  isfollow = false;
  // The view manages the mine the player is in, not the one it last showed.
  if (const Player* p = player.get())
    if (Level1* here = LevelManager::NearestOpen(p->transform().position());
        here && here != curLevel.get()) {
      // The index counts within one level's worker list, so the selection is dropped together with
      // the old level.
      curLevel = here;
      selectedWorker = {};
      curSelectedWorkerIndex = 0;
    }
  if (engine::Camera* cam = main.get()) {
    engine::Transform& t = cam->transform();
    const glm::vec3 p = t.position();
    engine::Tween::Rotate(t, topViewAngle, kSwingSeconds);
    // The pit in the open part of the screen, above the panel.
    const Level1* level = curLevel.get();
    // FramingPosition calculates with topViewAngle, not with the camera's present rotation, so the
    // target is right although the turn has only just begun.
    const glm::vec3 to = level ? FramingPosition(level->transform().position())
                               : glm::vec3(p.x, cameraHeight, p.z) + kTopViewOffset;
    engine::Tween::Move(t, to, kSwingSeconds);
    // CameraMove is off for as long as the view lasts, so that it does not compete with the tween,
    // panning or following for the camera's position.
    if (auto* follow = cam->GetComponent<CameraMove>()) follow->SetEnabled(false);
  }
  if (Player* p = player.get()) p->gameObject().SetActive(false);
  Panel(true);
  if (engine::GameObject* wall = airWall.get()) wall->SetActive(false);
}

void TopViewMode::OnUpdate() {
  if (!curLevel || !curLevel->gameObject().activeInHierarchy())
    curLevel = LevelManager::FirstLevel();  // the world was replaced
  // The flag is cleared before the setup, so one press enters once. The rest of this update
  // already runs with the mode on.
  if (setTopViewMode) {
    setTopViewMode = false;
    topViewModeEnabled = true;
    TopViewModeSet();
  }
  if (!topViewModeEnabled) {
    ShowEntry();
    return;
  }

  engine::Camera* cam = main.get();
  if (cam) {
    engine::RaycastHit hit;
    engine::Transform& t = cam->transform();
    // The ray through the middle of the view decides which mine is managed: panning over another
    // level makes that one current. ButtonUpdate runs only on frames where the ray hits something.
    if (engine::Physics::Raycast(t.position(), t.forward(), &hit)) {
      if (hit.gameObject)
        if (auto* level = hit.gameObject->GetComponentInParent<Level1>();
            level && level != curLevel.get())
          curLevel = level;
      if (Level1* level = curLevel.get()) {
        const std::vector<engine::GameObject*> workers = level->Workers();
        // Picks a worker when none is selected, for instance right after entry. The index is
        // checked against the list because it may be left from a time with more workers.
        if (!workers.empty() && !selectedWorker && curSelectedWorkerIndex >= 0 &&
            curSelectedWorkerIndex < static_cast<int>(workers.size()))
          selectedWorker = workers[curSelectedWorkerIndex]->GetComponent<Player>();
      }
      ButtonUpdate();
    }
  }

  // A press while the event system has a control selected belongs to the panel and must not pick a
  // worker behind it.
  const bool pressed = engine::Input::GetPointerDown() && !engine::EventSystem::currentSelected();
  if (selectedWorker && isfollow) {
    WorkerCameraFollow();
    // Following stops on any press in the scene, before TapSelect runs. If the tap meets a worker,
    // SelectWorker sets isfollow again; a tap on bare ground leaves the camera free to pan.
    if (pressed) isfollow = false;
  } else {
    Pan();
  }
  if (pressed) TapSelect();
  if (engine::Input::GetPointerUp()) SetPickerCollider(false);
  // Comes last so that it corrects the position whether following or panning set it.
  ClampCamera();
}

// Does nothing while the pit camera is on, since the main camera is then disabled.
void TopViewMode::Pan() {
  engine::Camera* cam = main.get();
  if (!cam || !engine::Input::GetPointer() || !cam->isActiveAndEnabled()) return;
  engine::Transform& t = cam->transform();
  t.Translate(-t.right() * (kPanPerAxis * engine::Input::GetAxis("Mouse X")));
  t.Translate(t.up() * (-kPanPerAxis * engine::Input::GetAxis("Mouse Y")));
  glm::vec3 p = t.position();
  // The camera's up axis is tilted, so moving along it also changes the height; putting y back
  // turns the drag into a move at constant height.
  p.y = cameraHeight;
  t.SetPosition(p);
}

void TopViewMode::TapSelect() {
  // Casts from the camera that is showing, which may be the pit camera; the stored main camera is
  // only the fallback.
  engine::Camera* cam = engine::Camera::main();
  if (!cam) cam = main.get();
  engine::GameObject* picker = selectCollider.get();
  if (!cam || !picker) return;
  const engine::Ray ray = cam->ScreenPointToRay(engine::Input::pointerPosition());
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit)) return;
  picker->transform().SetPositionAndRotation(hit.point, cam->transform().rotation());
  // This only arms the trigger at the point hit. The choice itself arrives through
  // SelectCollider::OnOverlapBegin, and releasing the pointer disarms it again.
  SetPickerCollider(true);
}

void TopViewMode::SetPickerCollider(bool on) {
  if (engine::GameObject* picker = selectCollider.get())
    if (auto* c = picker->GetComponent<engine::Collider>()) c->SetEnabled(on);
}

glm::vec3 TopViewMode::FramingPosition(glm::vec3 ground, float height) const {
  if (height < 0.0f) height = cameraHeight;
  const engine::Camera* cam = main.get();
  const float fov = cam ? cam->fieldOfView : 60.0f;
  const glm::quat turn = engine::QuatFromEuler(topViewAngle);
  const glm::vec3 forward = turn * glm::vec3(0, 0, 1);
  const glm::vec3 up = turn * glm::vec3(0, 1, 0);
  // Slope of the view ray through the framed screen height. With 0.62 and a 60 degree field of
  // view: 2 * 0.62 - 1 = 0.24, times tan(30) = 0.577, gives about 0.139 up for each unit forward.
  const float lift = (2.0f * kFrameScreenY - 1.0f) * std::tan(glm::radians(fov * 0.5f));
  const glm::vec3 ray = glm::normalize(forward + up * lift);
  // A ray that never comes down (a level angle) frames nothing: stay above.
  if (ray.y > -0.05f || height <= ground.y) return glm::vec3(ground.x, height, ground.z);
  // Steps back from the ground point along the ray until the camera is at the wanted height. With
  // the default angle, a 60 degree field of view, height 13 and ground at the origin, ray.y is
  // about -0.60, the distance about 21.5, and the camera lands near (-12, 13, -12).
  return ground - ray * ((height - ground.y) / -ray.y);
}

void TopViewMode::ClampCamera() {
  engine::Camera* cam = main.get();
  if (!cam) return;
  glm::vec3 p = cam->transform().position();
  // The bounds always reach the place that frames the current pit.
  float minX = kMinX, maxX = kMaxX, minZ = kMinZ, maxZ = kMaxZ;
  if (const Level1* level = curLevel.get()) {
    const glm::vec3 f = FramingPosition(level->transform().position());
    // Without this the clamp would pull the camera off a pit near the edge. With the default
    // settings a pit at x = -10, y = 0 is framed from about x = -22, so the minimum drops from -15
    // to -22.
    minX = std::min(minX, f.x);
    maxX = std::max(maxX, f.x);
    minZ = std::min(minZ, f.z);
    maxZ = std::max(maxZ, f.z);
  }
  const glm::vec3 clamped(glm::clamp(p.x, minX, maxX), p.y, glm::clamp(p.z, minZ, maxZ));
  if (clamped != p) cam->transform().SetPosition(clamped);
}

// Leaves the camera alone; WorkerCameraFollow chooses the right one on a later frame. The index
// keeps its old value if the worker is not in the current level's list.
void TopViewMode::SelectWorker(Player& worker) {
  selectedWorker = &worker;
  if (Level1* level = curLevel.get()) {
    const std::vector<engine::GameObject*> workers = level->Workers();
    for (int i = 0; i < static_cast<int>(workers.size()); ++i)
      if (workers[i] == &worker.gameObject()) curSelectedWorkerIndex = i;
  }
  isfollow = true;
}

void TopViewMode::WorkerCameraFollow() {
  Player* worker = selectedWorker.get();
  engine::Camera* cam = main.get();
  if (!worker || !cam) return;
  engine::Camera* pit = PitCamera();
  const bool pitOn = pit && pit->enabled();
  // CameraSwitch is a toggle, so each branch calls it only when the wrong camera is on; an
  // unconditional call would flip the view every frame.
  if (!InPit(*worker)) {
    if (pitOn) CameraSwitch();
    // The worker where the pit was framed, whatever way the view is turned.
    const float y = cam->transform().position().y;
    cam->transform().SetPosition(FramingPosition(worker->transform().position(), y));
  } else if (!pitOn) {
    CameraSwitch();
  }
}

void TopViewMode::CameraSwitch() {
  engine::Camera* cam = main.get();
  engine::Camera* pit = PitCamera();
  // Without a pit camera the view stays on the main one: switching would
  // leave no camera on.
  if (!cam || !pit || pit == cam) return;
  // The pit camera's own enabled flag is the only record of which view is on.
  if (pit->enabled())
    Retag(cam, pit);
  else
    Retag(pit, cam);
}

engine::GameObject* TopViewMode::SlaveHouseObject() const {
  Level1* level = curLevel.get();
  return level ? level->slaveHouse.get() : nullptr;
}

// A price of zero or less means the house is paid off. Without a house, or without its component,
// the answer is no, which blocks both hiring and upgrades.
bool TopViewMode::SlaveHouseUnlocked() const {
  engine::GameObject* house = SlaveHouseObject();
  SlaveHouse* sh = house ? house->GetComponent<SlaveHouse>() : nullptr;
  return sh && sh->price <= 0;
}

void TopViewMode::BuyWorker() {
  Level1* level = curLevel.get();
  if (level) {
    // Taken before the hire, this count sets the price and becomes the new worker's index: with 3
    // workers, indices 0 to 2 are in use and the new one gets 3.
    const int n = static_cast<int>(level->Workers().size());
    const int price = hiring::TopViewPrice(*level, n);
    // The refusal is given only for lack of money; with the house still locked the press has no
    // effect beyond the refresh.
    if (!hiring::CanPay(price) && SlaveHouseUnlocked()) Feedback::Refused();
    if (hiring::CanPay(price) && SlaveHouseUnlocked()) {
      hiring::Hire(*level, price, [&](engine::GameObject& worker) {
        if (engine::GameObject* fx = spwanEffect.get())
          engine::Instantiate(fx, &worker.transform());
        selectedWorker = worker.GetComponent<Player>();
        isfollow = true;
        curSelectedWorkerIndex = n;
      });
    }
  }
  ButtonUpdate();
}

void TopViewMode::WorkerLevelUpButton() {
  Level1* level = curLevel.get();
  Player* worker = selectedWorker.get();
  if (level && worker && !hiring::CanUpgrade(worker->curAttribute.CurGrade())) {
    Feedback::Refused();  // at the highest grade: nothing to buy
  } else if (level && worker) {
    // The price depends on the grade before the upgrade, so it is worked out before Upgrade is
    // called.
    const int price = hiring::TopViewUpgradePrice(*level, worker->curAttribute.CurGrade());
    if (!hiring::CanPay(price) && SlaveHouseUnlocked()) Feedback::Refused();
    if (hiring::CanPay(price) && SlaveHouseUnlocked()) {
      hiring::Upgrade(*worker, price, [&](Player& upgraded) {
        if (engine::GameObject* fx = levelUpEffect.get())
          engine::Instantiate(fx, &upgraded.transform());
      });
    }
  }
  ButtonUpdate();
}

void TopViewMode::WorkerSwitchButton() {
  Level1* level = curLevel.get();
  const std::vector<engine::GameObject*> workers =
      level ? level->Workers() : std::vector<engine::GameObject*>{};
  const int n = static_cast<int>(workers.size());
  // While following, each press goes on to the next worker; otherwise the first press only resumes
  // following the one already selected.
  if (isfollow) {
    if (n > 0) {
      // Wraps to the start, and also repairs an index outside the list: with 3 workers, 1 becomes
      // 2, while 2, 7 and -1 all become 0.
      curSelectedWorkerIndex = curSelectedWorkerIndex + 1 >= n || curSelectedWorkerIndex < 0
                                   ? 0
                                   : curSelectedWorkerIndex + 1;
      selectedWorker = workers[curSelectedWorkerIndex]->GetComponent<Player>();
    }
  } else if (n > 0) {
    isfollow = true;
    if (Player* worker = selectedWorker.get()) {
      engine::Camera* pit = PitCamera();
      const bool pitOn = pit && pit->enabled();
      if (InPit(*worker) != pitOn) CameraSwitch();
    }
  }
  ButtonUpdate();
}

void TopViewMode::CancelFollow() {
  isfollow = false;
  CameraSwitch();
}

void TopViewMode::ExitTopViewMode() {
  // Done first so that the main camera is enabled and tagged again before normal play resumes.
  if (engine::Camera* pit = PitCamera(); pit && pit->enabled()) CameraSwitch();
  topViewModeEnabled = false;
  GameManager::Instance().topViewMode = false;
  if (engine::Camera* cam = main.get()) {
    engine::Tween::Rotate(cam->transform(), normalAngle, kSwingSeconds);
    if (auto* follow = cam->GetComponent<CameraMove>()) follow->SetEnabled(true);
  }
  if (Player* p = player.get()) {
    // The player is moved while still hidden and then shown. Without a house they reappear where
    // they were on entry.
    if (engine::GameObject* house = SlaveHouseObject())
      p->transform().SetPosition(house->transform().position() + kPlayerBackAtHouse);
    p->gameObject().SetActive(true);
  }
  Panel(false);
  if (engine::GameObject* wall = airWall.get()) wall->SetActive(true);
  // Needed here because the panel refresh, which otherwise resets the outlines, stops with the
  // mode.
  CancelHighLight();
}

// Rebuilds the whole panel from the current state, so it can be called at any time and the buttons
// call it even when nothing was bought.
void TopViewMode::ButtonUpdate() {
  Level1* level = curLevel.get();
  const int n = level ? static_cast<int>(level->Workers().size()) : 0;
  const int max = GameManager::Instance().tuning.maxWorkerNumPerLevel;
  const std::string count = std::to_string(n) + "/" + std::to_string(max);
  if (n < max) {
    SetInteractable(workerNumText, true);
    Show(addWorkerPriceText, true);
    if (level) {
      Write(addWorkerPriceText, std::to_string(hiring::TopViewPrice(*level, n)));
      Feedback::TintPrice(addWorkerPriceText.get(), hiring::TopViewPrice(*level, n),
                          hirePriceColor);
    }
    Write(workerNumText, "Workers: " + count + "\nHire a worker");
  } else {
    SetInteractable(workerNumText, false);
    Show(addWorkerPriceText, false);
    Write(workerNumText, "Workers: " + count + "\nAll hired");
  }
  if (Player* worker = selectedWorker.get()) {
    SetInteractable(workerInfoText, true);
    // At the highest grade there is no next price, so the label is hidden and no price is asked
    // for.
    const bool top = worker->curAttribute.CurGrade() >= CurAttribute::kMaxGrade;
    Show(levelUpPriceText, !top);
    if (level && !top) {
      const int price = hiring::TopViewUpgradePrice(*level, worker->curAttribute.CurGrade());
      Write(levelUpPriceText, std::to_string(price));
      Feedback::TintPrice(levelUpPriceText.get(), price, levelUpPriceColor);
    }
    Write(workerInfoText, WorkerInfo(*worker));
  } else {
    SetInteractable(workerInfoText, false);
    Show(levelUpPriceText, false);
    Write(workerInfoText, "Hire a worker first");
  }
  if (isfollow)
    HighLightWorker(curSelectedWorkerIndex);
  else
    CancelHighLight();
}

// Puts the normal outline, black at width 3, on all the level's workers; earlier values are not
// remembered.
void TopViewMode::CancelHighLight() {
  Level1* level = curLevel.get();
  if (!level) return;
  for (engine::GameObject* w : level->Workers()) Outline(*w, {0, 0, 0, 1}, 3.0f);
}

void TopViewMode::HighLightWorker(int workerIndex) {
  // Clearing all first leaves at most one worker highlighted, and none when the index is out of
  // range.
  CancelHighLight();
  Level1* level = curLevel.get();
  if (!level) return;
  const std::vector<engine::GameObject*> workers = level->Workers();
  if (workerIndex < 0 || workerIndex >= static_cast<int>(workers.size())) return;
  Outline(*workers[workerIndex], {1, 1, 1, 1}, 10.0f);
}

// ------------------------------------------------------------- picking --

void SelectCollider::OnCreate() {
  // Stays off until a tap, or it would select workers that merely walk into it.
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
}

void SelectCollider::OnOverlapBegin(engine::Collider& other) {
  Player* worker = other.gameObject().GetComponent<Player>();
  // Anything that is not a worker with a brain is ignored, and the trigger stays armed for the
  // next overlap.
  if (!worker || !worker->HasBrain()) return;
  engine::Transform* t = transform().parent();
  TopViewMode* view = nullptr;
  for (; t && !view; t = t->parent()) view = t->gameObject().GetComponent<TopViewMode>();
  if (!view) return;
  view->SelectWorker(*worker);
  // Disarmed after the first match, so that one tap does not go on to select others nearby.
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
}
