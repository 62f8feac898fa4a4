// The event bus: events wait in a queue until the next pump, then go to every
// listener registered for their type. Nothing is delivered at the moment of
// posting.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"

enum class EEventType : int32_t {
  None = -1,
  PlayMusic = 0,
  Count = 1,
  UpdateLevelDisplay = 1000,
  SaveEvent = 1001,
  LoadEvent = 1002,
  CameraTurnDownEvent = 1003,
  CameraTurnUpEvent = 1004,
  LevelTurnDown = 1005,
  LevelTurnUp = 1006,
  MakeMineralLayerEvent = 1007,
  BuySlaveButtonEvent = 1008,
};

namespace EventDate {

// `data` may hold anything (a scene object handle, a boxed int) or nothing.
class Event {
 public:
  Event() = default;
  Event(EEventType t, std::any payload) : type(t), data(std::move(payload)) {}

  EEventType type = static_cast<EEventType>(0);
  std::any data;

  // The payload when it holds exactly a T, else nullptr.
  template <class T>
  const T* DataAs() const {
    return std::any_cast<T>(&data);
  }
};

}  // namespace EventDate

// A callable taking one event, identified by (receiving object, handler): two
// listeners made from the same pair are equal, whatever their call wraps.
class EventListener {
 public:
  using Call = std::function<void(const EventDate::Event&)>;

  template <class T>
  EventListener(T* receiver, void (T::*handler)(const EventDate::Event&))
      : receiver_(receiver),
        key_(std::make_shared<MemberKey<decltype(handler)>>(handler)),
        call_(std::make_shared<const Call>(
            [receiver, handler](const EventDate::Event& e) { (receiver->*handler)(e); })) {}
  template <class T>
  EventListener(T* receiver, void (T::*handler)(EventDate::Event))
      : receiver_(receiver),
        key_(std::make_shared<MemberKey<decltype(handler)>>(handler)),
        call_(std::make_shared<const Call>(
            [receiver, handler](const EventDate::Event& e) { (receiver->*handler)(e); })) {}
  // For handlers that also accept "no event" (a null pointer) when called directly.
  template <class T>
  EventListener(T* receiver, void (T::*handler)(const EventDate::Event*))
      : receiver_(receiver),
        key_(std::make_shared<MemberKey<decltype(handler)>>(handler)),
        call_(std::make_shared<const Call>(
            [receiver, handler](const EventDate::Event& e) { (receiver->*handler)(&e); })) {}
  // Any callable, identified by the receiver and a handler name of the caller's choice.
  EventListener(const void* receiver, std::string handlerName, Call call)
      : receiver_(receiver),
        key_(std::make_shared<NameKey>(std::move(handlerName))),
        call_(std::make_shared<const Call>(std::move(call))) {}

  bool operator==(const EventListener& o) const {
    return receiver_ == o.receiver_ && key_->Equals(*o.key_);
  }
  void operator()(const EventDate::Event& e) const { (*call_)(e); }

 private:
  friend class EventManager;
  struct Key {
    virtual ~Key() = default;
    virtual bool Equals(const Key& o) const = 0;
  };
  template <class M>
  struct MemberKey final : Key {
    explicit MemberKey(M f) : fn(f) {}
    bool Equals(const Key& o) const override {
      auto* p = dynamic_cast<const MemberKey*>(&o);
      return p && p->fn == fn;
    }
    M fn;
  };
  struct NameKey final : Key {
    explicit NameKey(std::string n) : name(std::move(n)) {}
    bool Equals(const Key& o) const override {
      auto* p = dynamic_cast<const NameKey*>(&o);
      return p && p->name == name;
    }
    std::string name;
  };

  const void* receiver_;
  std::shared_ptr<const Key> key_;
  // Shared, so a listener that removes itself while it runs stays alive until it returns.
  std::shared_ptr<const Call> call_;
};

class EventManager : public Singleton<EventManager> {
 public:
  void DispatchEvent(EventDate::Event evt);
  void AddListener(EEventType type, EventListener call);
  void DeleteListener(EEventType type, const EventListener& call);
  // One pump: every queued event, including those posted by listeners during
  // this pump, goes to the listeners of its type in the order they were added.
  void Update();

  std::vector<EventDate::Event> events;
  std::map<EEventType, std::vector<EventListener>> mListeners;
};
extern template class Singleton<EventManager>;
