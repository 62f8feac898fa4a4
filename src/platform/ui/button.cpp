/*
 * Turns pointer events on a button into clicks and runs whatever is bound to them. Click reports
 * to one observer shared by all buttons, then fires the click event if the button is interactable.
 * The event looks up its stored calls by component type name and method name at the moment of the
 * click, runs those first, and then runs the listeners.
 */
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace engine {

void FieldTraits<PersistentCall>::Read(PersistentCall& f, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) return;
  // A key that is missing or of the wrong type leaves its field as it was.
  if (auto it = j.find("target"); it != j.end())
    FieldTraits<Handle<GameObject>>::Read(f.target, *it, ctx);
  if (auto it = j.find("component"); it != j.end() && it->is_string())
    f.component = it->get<std::string>();
  if (auto it = j.find("method"); it != j.end() && it->is_string())
    f.method = it->get<std::string>();
}

void FieldTraits<PersistentCall>::Copy(PersistentCall& d, const PersistentCall& s,
                                       const RemapTable& r) {
  FieldTraits<Handle<GameObject>>::Copy(d.target, s.target, r);
  d.component = s.component;
  d.method = s.method;
}

bool ClickEvent::Invoke() {
  bool ok = true;
  // Handlers may rebind the button; run what was bound when the click came.
  std::vector<PersistentCall> bound = calls;
  std::vector<std::function<void()>> listeners = listeners_;
  for (const PersistentCall& call : bound) {
    GameObject* target = call.target.get();
    const MethodInfo* method = nullptr;
    Component* receiver = nullptr;
    if (target) {
      for (auto& c : target->components()) {
        // An empty component name matches any component, so the first one whose type has the
        // method receives the call.
        if (!call.component.empty() && c->type().name != call.component) continue;
        if ((method = c->type().Method(call.method))) {
          receiver = c.get();
          break;
        }
      }
    }
    if (!receiver) {
      LogLine("button: no operation '" + call.method + "' on " +
              (call.component.empty() ? std::string("any component") : call.component) + " of " +
              (target ? "'" + target->name + "'" : std::string("a missing object")));
      // One failed lookup makes the result false but does not stop the later calls or the
      // listeners.
      ok = false;
      continue;
    }
    method->call(receiver);
  }
  for (auto& fn : listeners)
    if (fn) fn();
  return ok;
}

namespace {
Button::ClickObserver& Observer() {
  static Button::ClickObserver observer;
  return observer;
}
}  // namespace

void Button::SetClickObserver(ClickObserver observer) {
  Observer() = std::move(observer);
}

void Button::Click() {
  if (!isActiveAndEnabled()) return;
  // Copied: the observer may replace itself.
  if (ClickObserver observer = Observer()) observer(*this, interactable);
  // Tested after the observer has run, so the observer also hears of clicks on a button that is
  // not interactable.
  if (!IsInteractable()) return;
  onClick.Invoke();
}

glm::vec4 Button::tint() const {
  if (!interactable) return disabledColor;
  if (pressed_) return pressedColor;
  return glm::vec4(1.0f);
}

void Button::OnPointerDown(PointerEventData&) {
  pressed_ = IsInteractable();
}
void Button::OnPointerUp(PointerEventData&) {
  pressed_ = false;
}
void Button::OnPointerClick(PointerEventData&) {
  Click();
}
void Button::OnDisable() {
  // Without this, a button disabled while held would still show its pressed tint when enabled
  // again.
  pressed_ = false;
}

QUARRY_COMPONENT_NAMED(Button, Button);

}  // namespace engine
