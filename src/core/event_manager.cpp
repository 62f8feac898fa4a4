#include "core/event_manager.h"

#include <algorithm>

template class Singleton<EventManager>;

void EventManager::DispatchEvent(EventDate::Event evt) {
  events.push_back(std::move(evt));
}

void EventManager::AddListener(EEventType type, EventListener call) {
  auto& list = mListeners[type];
  if (std::find(list.begin(), list.end(), call) == list.end()) list.push_back(std::move(call));
}

void EventManager::DeleteListener(EEventType type, const EventListener& call) {
  auto it = mListeners.find(type);
  if (it == mListeners.end()) return;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), call);
  if (found != list.end()) list.erase(found);
}

void EventManager::Update() {
  // The length is read again before every step: listeners may post more.
  for (size_t i = 0; i < events.size(); ++i) {
    // A copy: posting from a listener may reallocate the queue.
    const EventDate::Event evt = events[i];
    auto it = mListeners.find(evt.type);
    if (it == mListeners.end()) continue;
    const auto& list = it->second;
    for (size_t k = 0; k < list.size(); ++k) {
      std::shared_ptr<const EventListener::Call> call = list[k].call_;
      (*call)(evt);
    }
  }
  events.clear();
}
