// The event bus: delivery only at the pump, in posting order, events posted
// during a pump, listener identity.
#include "core/event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using EventDate::Event;

// Writes "name:number" into a log shared by several recorders, so one comparison checks who was
// called and in which order. The log is not owned and must outlive the recorder.
class Recorder {
 public:
  explicit Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(name) {}
  void OnEvent(const Event& e) {
    log_->push_back(name_ + ":" + std::to_string(static_cast<int>(e.type)));
  }
  // A second handler on the same object, for telling listeners apart by method.
  void Other(const Event& e) { log_->push_back(name_ + ".other:" + std::to_string(int(e.type))); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// The bus is a single shared instance. Resetting it before and after each test keeps out listeners
// that point at another test's local objects.
class EventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::ResetForTests(); }
  void TearDown() override { EventManager::ResetForTests(); }
  EventManager& bus() { return EventManager::Instance(); }
};

TEST_F(EventManagerTest, DeliversOnlyAtThePumpInPostingOrder) {
  std::vector<std::string> log;
  Recorder a(&log, "a"), b(&log, "b");
  bus().AddListener(EEventType::SaveEvent, EventListener(&a, &Recorder::OnEvent));
  bus().AddListener(EEventType::SaveEvent, EventListener(&b, &Recorder::OnEvent));
  bus().AddListener(EEventType::LoadEvent, EventListener(&a, &Recorder::OnEvent));

  // Posted in the reverse order of registration, so the log shows which of the two orders counts.
  bus().DispatchEvent(Event(EEventType::LoadEvent, {}));
  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  EXPECT_TRUE(log.empty()) << "nothing is delivered at the moment of posting";

  bus().Update();
  // Events come in posting order, Load (1002) before Save (1001), and within one event the
  // listeners come in the order they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"a:1002", "a:1001", "b:1001"}));
  EXPECT_TRUE(bus().events.empty());
  bus().Update();
  EXPECT_EQ(log.size(), 3u) << "a pump delivers each event once";
}

TEST_F(EventManagerTest, EventsPostedByAListenerComeInTheSamePumpAfterTheQueuedOnes) {
  std::vector<std::string> log;
  Recorder tail(&log, "tail");
  int saves = 0;
  // A lambda has no identity to compare, so the listener is known by an address and a text key.
  bus().AddListener(EEventType::SaveEvent, EventListener(&saves, "chain", [&](const Event&) {
                      log.push_back("save");
                      // Many posts, so the queue grows while it is walked.
                      if (++saves == 1)
                        for (int i = 0; i < 40; ++i)
                          bus().DispatchEvent(Event(EEventType::LevelTurnUp, {}));
                    }));
  bus().AddListener(EEventType::LevelTurnUp, EventListener(&tail, &Recorder::OnEvent));
  bus().AddListener(EEventType::LoadEvent, EventListener(&tail, &Recorder::OnEvent));

  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  bus().DispatchEvent(Event(EEventType::LoadEvent, {}));
  bus().Update();

  // One save, the load that was already queued and 40 events posted during the pump make 42, all
  // delivered by a single Update.
  ASSERT_EQ(log.size(), 42u);
  EXPECT_EQ(log[0], "save");
  EXPECT_EQ(log[1], "tail:1002") << "the already queued event comes first";
  EXPECT_EQ(log[41], "tail:1006");
  EXPECT_TRUE(bus().events.empty());
}

TEST_F(EventManagerTest, EventWithoutListenersIsDropped) {
  std::vector<std::string> log;
  Recorder a(&log, "a");
  bus().AddListener(EEventType::SaveEvent, EventListener(&a, &Recorder::OnEvent));
  bus().DispatchEvent(Event(EEventType::LevelTurnDown, {}));
  // An event nobody listens for still leaves the queue, so it cannot reach a listener added later.
  bus().Update();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(bus().events.empty());
}

TEST_F(EventManagerTest, ListenersAreIdentifiedByObjectAndHandler) {
  std::vector<std::string> log;
  Recorder a(&log, "a"), b(&log, "b");
  bus().AddListener(EEventType::SaveEvent, EventListener(&a, &Recorder::OnEvent));
  // Same object and same method: the second registration adds nothing, so "a:1001" appears once in
  // the log.
  bus().AddListener(EEventType::SaveEvent, EventListener(&a, &Recorder::OnEvent));
  // The same object with another method is a separate listener.
  bus().AddListener(EEventType::SaveEvent, EventListener(&a, &Recorder::Other));
  bus().AddListener(EEventType::SaveEvent, EventListener(&b, &Recorder::OnEvent));
  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  bus().Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a:1001", "a.other:1001", "b:1001"}));

  log.clear();
  bus().DeleteListener(EEventType::SaveEvent, EventListener(&a, &Recorder::OnEvent));
  bus().DeleteListener(EEventType::SaveEvent, EventListener(&a, &Recorder::OnEvent));  // not there
  bus().DeleteListener(EEventType::LoadEvent, EventListener(&b, &Recorder::OnEvent));  // no list
  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  bus().Update();
  // Removing one listener leaves the same object's other handler and the other object's same
  // handler in place.
  EXPECT_EQ(log, (std::vector<std::string>{"a.other:1001", "b:1001"}));

  bus().DeleteListener(EEventType::SaveEvent, EventListener(&a, &Recorder::Other));
  bus().DeleteListener(EEventType::SaveEvent, EventListener(&b, &Recorder::OnEvent));
  // Counted before the lookup below, because operator[] would create a missing list and hide its
  // absence.
  ASSERT_EQ(bus().mListeners.count(EEventType::SaveEvent), 1u) << "an emptied list stays";
  EXPECT_TRUE(bus().mListeners[EEventType::SaveEvent].empty());
}

TEST_F(EventManagerTest, AListenerMayRemoveItselfWhileItRuns) {
  int calls = 0;
  EventListener self(&calls, "once", [&](const Event&) {
    ++calls;
    // Removal matches the object and the key, so the handler can be null here.
    bus().DeleteListener(EEventType::SaveEvent, EventListener(&calls, "once", nullptr));
  });
  bus().AddListener(EEventType::SaveEvent, self);
  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  // Both events are queued before the pump. The first call removes the listener, so the second
  // event finds nobody and the count stays at 1.
  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  bus().Update();
  EXPECT_EQ(calls, 1);
}

TEST_F(EventManagerTest, DataTravelsWithTheEvent) {
  // Starts at a value that is not posted, so a handler that did not run would show.
  int seen = -1;
  bool emptySeen = false;
  bus().AddListener(EEventType::BuySlaveButtonEvent,
                    EventListener(&seen, "buy", [&](const Event& e) {
                      // DataAs gives a pointer, checked before use, so an event without an int
                      // leaves `seen` as it was.
                      if (const int* id = e.DataAs<int>()) seen = *id;
                    }));
  bus().AddListener(EEventType::SaveEvent, EventListener(&seen, "save", [&](const Event& e) {
                      // An event posted with {} arrives without any data, not with a default
                      // value.
                      emptySeen = !e.data.has_value();
                    }));
  bus().DispatchEvent(Event(EEventType::BuySlaveButtonEvent, 3));
  bus().DispatchEvent(Event(EEventType::SaveEvent, {}));
  bus().Update();
  EXPECT_EQ(seen, 3);
  EXPECT_TRUE(emptySeen);
  // A default event has type 0, which differs from the types posted in these tests.
  EXPECT_EQ(static_cast<int>(Event().type), 0);
}

}  // namespace
