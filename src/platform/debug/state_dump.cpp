/*
 * Keeps a process-wide list of named callbacks sorted by order; Collect runs them in turn on one
 * shared JSON object, which the web export returns as text.
 */
#include "platform/debug/state_dump.h"

#include <algorithm>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::StateDump {
namespace {
struct Entry {
  int order;
  std::string name;
  Section fn;
};
// Built on first use, so Register also works from another file's static initialisers.
std::vector<Entry>& List() {
  static std::vector<Entry> v;
  return v;
}
}  // namespace

void Register(int order, const std::string& name, Section section) {
  auto& l = List();
  for (auto& e : l)
    if (e.name == name) {
      // The entry stays where its first order put it; the new order is not applied.
      e.fn = std::move(section);
      return;
    }
  // upper_bound lands after equal orders: with 10, 20, 20 a new 20 goes to index 3.
  auto pos = std::upper_bound(l.begin(), l.end(), order,
                              [](int o, const Entry& e) { return o < e.order; });
  l.insert(pos, Entry{order, name, std::move(section)});
}

void Unregister(const std::string& name) {
  auto& l = List();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Entry& e) { return e.name == name; }),
          l.end());
}

Json Collect() {
  Json out = Json::object();
  for (auto& e : List())
    if (e.fn) e.fn(out);
  return out;
}

}  // namespace engine::StateDump

#ifdef __EMSCRIPTEN__
// The dump line in a page, for its tests: Module.ccall('quarry_state_dump',
// 'string'). Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quarry_state_dump() {
  static std::string text;
  text = engine::StateDump::Collect().dump();
  return text.c_str();
}
#endif
