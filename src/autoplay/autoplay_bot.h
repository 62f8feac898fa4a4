// A bot that plays the game the way a good player would, through the player's
// own inputs only: the joystick finger the movement keys use, and taps on the
// buttons that are on screen. It reads only what a player sees: where blocks,
// items, pads, stations and houses are, the prices on signs and panels, its
// own load and the money counter.
//
// Its plan, every frame: dig toward the nearest free item (else the nearest
// block) of the pit, ride up when the backpack is full or holds what the
// current structure still needs, hand the load over on the current pad, pay
// the worker house, hire and upgrade workers, pay the passageway, cross to the
// next mine, press Next on the win panel; otherwise ride down again. It keeps
// a balance report on the way and stops by itself at its budget, after the
// worlds it was asked to finish, or when the game stops making progress.
//
// In human mode it plays as a person does: it steers straight at what it
// sees (no maps of the ground, no probes of the world), digs only what is
// within the camera's view, stands in the middle of the drawn pads, takes a
// reaction time before acting on each new decision and each tap, and closes
// advertisements with their Close button. It buys as a casual player does:
// not the moment the money allows, and one thing a visit to the house.
//
// Each frame it observes (observe.cpp: what it knows of the world, in both
// modes), decides (decide.cpp: the goal and how to go about it) and acts
// (act.cpp: the joystick finger, the taps and the panels); autoplay_bot.cpp
// runs the frame and ends the run.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/balance_report.h"
#include "platform/input/input.h"
#include "platform/scene/handle.h"

namespace engine {
struct Bounds;
class GameObject;
class World;
}  // namespace engine

class Level1;
class Player;
class Prop;

namespace autoplay {

// A box on the ground, x and z.
struct FlatBox {
  glm::vec2 lo{0.0f}, hi{0.0f};
  bool Contains(glm::vec2 p) const { return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y; }
  glm::vec2 Center() const { return 0.5f * (lo + hi); }
};

// Whether the way to a dig target gets anywhere: it is given up once the
// target stayed the same through kGiveUpSeconds of pursuit without the miner
// getting closer. A pursuit broken off (a ride, another goal, a new world
// whose pit has the same blocks where the old one had them) starts afresh,
// whatever it aimed at before.
class DigWatch {
 public:
  static constexpr double kGiveUpSeconds = 4.0;
  // One frame of pursuit of `target`, `distance` away on the ground, at
  // game time `t` in frame `frame`; true when the target is to be given up.
  bool Pursue(glm::vec3 target, float distance, double t, int64_t frame);

 private:
  glm::vec3 target_{1e9f};
  float best_ = 0;
  double since_ = 0;
  int64_t lastFrame_ = -2;
};

struct BotOptions {
  double gameSeconds = 0;        // game-time budget; 0: none
  int worlds = 0;                // stop once this many worlds are finished; 0: play on
  double stallSeconds = 300;     // no milestone and no money coming in for this long: give up
  double stuckSeconds = 10;      // held the stick that long without getting anywhere: a problem
  bool human = false;            // play as a person does (see above)
  double reactionSeconds = 0.3;  // human mode: from a decision to the hand acting on it
  // Human mode: a purchase comes to mind only once the money has covered it
  // this long (a person keeps playing and notices later), and one purchase
  // is made a visit to the hiring panel.
  double noticeSeconds = 90;
};

class Bot {
 public:
  explicit Bot(BotOptions options);

  // Call before each frame once the game scene runs: looks at the screen and
  // feeds this frame's input. False once the bot has stopped.
  bool Before(engine::World& world);
  // Ends the run from outside (a frame budget, the window closed).
  void Stop(engine::World& world, const std::string& reason);
  bool stopped() const { return stopped_; }

  BalanceReport& report() { return report_; }

 private:
  enum class Goal {
    None,
    Dig,
    RideUp,
    Deliver,
    PayHouse,
    Shop,
    PayPassage,
    Cross,
    RideDown,
    Panel
  };
  static const char* GoalName(Goal g);
  struct Situation;  // what the bot makes of the mine it is in (decide)

  // The frame (autoplay_bot.cpp).
  bool KeepGoing(engine::World& world, int load, double t);
  bool HandleAd(engine::World& world, double t);
  void Problem(const std::string& kind, double t, const std::string& detail);
  void Finish(engine::World& world, const std::string& reason);

  // Observe (observe.cpp): what a player knows of the world, read anew each
  // frame, and the milestones and falls it sees.
  void Observe(Player& player, double t);
  void ObserveWorldChange(const std::vector<Level1*>& levels);
  void ObserveMine(size_t i, Level1& l, double t);
  void ObserveFall(double t);
  Level1* LevelAt(glm::vec3 p) const;
  Level1* Home() const;
  glm::vec3 DigTarget(Level1& level, bool* found) const;
  glm::vec3 DigTargetIn(Level1& level, bool onScreen, bool* found) const;
  struct DigChoice;
  void ScanBlocks(const engine::GameObject& layer, bool onScreen, DigChoice* c) const;
  void ScanItems(Level1& level, float floorY, bool onScreen, DigChoice* c) const;
  bool Skipped(glm::vec3 p) const;
  // Human mode: whether a point is within the camera's view.
  bool Seen(glm::vec3 p) const;
  // Where to stand in a pad's volume: the nearest walkable part, or for a
  // person the middle of the drawn pad.
  glm::vec3 PadPoint(const engine::Bounds& b) const;
  // Whether the worker house's volume has ground at the miner's height.
  bool HouseWithinReach(Level1& level) const;

  // Decide (decide.cpp): the goal, and the way each goal is pursued.
  void Decide(Player& player, double t);
  void Assess(Level1& L, double t, Situation* s);
  Goal ChooseGoal(Level1& L, const Situation& s, int load, int cap);
  void SwitchGoal(Goal want, int load, double t);
  void Pursue(Level1& L, const Situation& s, int load, double t);
  void PursueDig(Level1& L, double t);
  void PursueDeliver(const Situation& s, int load, double t);
  void PursuePayment(Level1& L, const Situation& s, double t);
  void PursueCross(const Situation& s, int load, double t);
  // Whether an upgrade at `price` keeps to the bot's savings plan.
  bool UpgradeAffordable(int price, int passLeft) const;
  // Whether a purchase that `affordable` says the money covers is one the
  // bot goes for now; `since` keeps when it became affordable.
  bool Noticed(bool affordable, double* since, double t) const;

  // Act (act.cpp): the joystick finger and the taps, and the panels tapped through.
  void SteerTo(glm::vec3 target, double t);
  glm::vec3 AimAlongMesh(glm::vec3 target) const;
  glm::vec3 AimAroundPit(glm::vec3 aim) const;
  glm::vec3 AimAroundStation(glm::vec3 aim) const;
  bool PushStick(glm::vec2 d, double t);
  void WatchSteering(glm::vec3 target, double t);
  void HoldStill();
  void FeedStick(glm::vec2 dir);
  void ReleaseStick();
  bool Tap(engine::GameObject& button);
  bool HandlePanels(double t);
  bool ShopOnPanel(engine::GameObject& top, double t);
  bool NextOnWinPanel(engine::GameObject& top, double t);

  BotOptions options_;
  BalanceReport report_;
  bool stopped_ = false;
  double startTime_ = -1;
  engine::Handle<engine::GameObject> playerObject_;  // the miner, as last found

  // Input of the last frame.
  engine::Input::StickFinger finger_;
  bool tapUp_ = false;
  glm::vec2 tapPos_{0.0f};
  int tapCooldown_ = 0;  // frames to leave a panel alone after a tap
  double lastTapTime_ = -1;
  double reactUntil_ = -1;     // human mode: a new goal is acted on from then
  double adCloseSeen_ = -1;    // human mode: when the ad's Close button was first seen
  double now_ = 0;             // real (unscaled) seconds of this frame
  double panelSeen_ = -1;      // real time the top panel was first seen
  std::string panelSeenName_;  // the panel panelSeen_ is of

  // What the bot is doing.
  Goal goal_ = Goal::None;
  Goal groundGoal_ = Goal::None;
  double goalSince_ = 0;
  bool riding_ = false;
  glm::vec3 pos_{0.0f};
  glm::vec3 lastMovePos_{0.0f};
  double lastMoveTime_ = 0;
  double escapeUntil_ = -1;
  glm::vec2 escapeDir_{0.0f};
  int escapes_ = 0;
  bool steering_ = false;
  int crossStage_ = 0;  // 0: to the passageway's pad, 1: through its gate, 2: on to the next mine
  glm::vec3 progressTarget_{0.0f};  // getting closer to it counts as progress
  float bestLeft_ = 0;
  double progressTime_ = 0;
  bool avoid_ = false;  // keep out of avoidBox_
  FlatBox avoidBox_;
  int deliverStartLoad_ = 0;
  bool delivering_ = false;
  int houseFromPitTries_ = 0;
  double shopAgainAt_ = 0;
  int lastLoad_ = -1;
  int lastMoney_ = 0;
  Goal progressGoal_ = Goal::None;
  size_t lastMilestones_ = 0;
  double botProgressAt_ = 0;
  double houseAffordableSince_ = -1;  // human mode: see Noticed
  double passAffordableSince_ = -1;
  double shopAffordableSince_ = -1;
  bool boughtThisVisit_ = false;  // human mode: a purchase made on the open hiring panel
  int rememberedBuyPrice_ = -1;  // the cheapest purchase last seen on the hiring panel; -1: unknown
  int lastSeenMoney_ = 0;
  engine::Handle<Level1> earnedFor_;  // the mine earned_ counts for
  int64_t earned_ = 0;                // money gained in the current mine
  int64_t upgradeSpent_ = 0;          // on upgrades there
  double panelSince_ = -1;
  std::string panelName_;
  int worldsFinished_ = 0;
  int worldIndex_ = 0;                           // of the world being played, from 0
  engine::Handle<Level1> firstLevel_;            // the first mine of that world
  engine::Handle<engine::GameObject> winPanel_;  // the win panel already counted
  bool finishedAll_ = false;
  double lastProgress_ = 0;
  bool gained_ = false;  // money came in this frame
  size_t milestoneCount_ = 0;
  int money_ = 0;
  bool falling_ = false;
  bool fellNow_ = false;  // fallen too deep to come back
  int hereIndex_ = 0;
  // Looked up anew every frame, never kept past it.
  Level1* here_ = nullptr;  // the mine the miner is at
  Level1* home_ = nullptr;  // the furthest mine that is open
  DigWatch digWatch_;
  std::vector<std::pair<glm::vec3, double>> skipped_;  // dig targets left alone until a time
  std::vector<FlatBox> pitBoxes_;                      // per level in chain order
  std::vector<int64_t> lastBlocks_;  // per level in chain order: layers * 100000 + blocks left

  // What the walks over a mine's objects found, kept while nothing below
  // the walk's root changed (GameObject::subtreeVersion; poses do not
  // count): those walks, every frame, were the bot's dearest look.
  struct MineCache {
    const Level1* level = nullptr;
    uint64_t propsVersion = 0;  // of the level's object, when props was made
    std::vector<const Prop*> props;
    const engine::GameObject* layer = nullptr;  // the layer the pit box was last grown from
    uint64_t layerVersion = 0;
    uint64_t marks = 0;  // what the milestones were last checked against; 0: never
    bool reached = false;
  };
  mutable std::vector<MineCache> mineCache_;  // of this world's levels
  MineCache& CacheOf(const Level1& l) const;
  // This frame's dig target (the choice of goal and the digging ask for it alike).
  int64_t frame_ = 0;
  struct DigMemo {
    int64_t frame = -1;
    const Level1* level = nullptr;
    glm::vec3 target{0.0f};
    bool found = false;
  };
  mutable DigMemo digMemo_;
};

}  // namespace autoplay
