/*
 * Gathers the texts and buttons of the current world into one JSON value, built anew on each call,
 * and can write it to a file. A single draw list from the UI system serves twice: it supplies the
 * UI texts with their corners, and it tells which graphics lie over the middle of a text. That
 * second use relies on the list being in drawing order. Buttons are judged by a raycast at their
 * middle instead. Rectangles stay in bottom-left pixels throughout and are flipped to a top-left
 * origin only when they are put out.
 */
#include "app/ui_boxes.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace app {
namespace {

// Climbs from the object to its root and puts each parent's name in front, giving for example
// "Canvas/Panel/Close".
std::string PathOf(const engine::GameObject& obj) {
  std::string path = obj.name;
  for (const engine::Transform* t = obj.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

engine::Json Vec(glm::vec4 v) {
  return engine::Json::array({v.r, v.g, v.b, v.a});
}

// x, y, w, h with the origin at the top left, from bottom-left screen bounds.
engine::Json Box(glm::vec2 lo, glm::vec2 hi) {
  // The top edge becomes y: on a screen 1920 high, bounds from y 100 to 300 give y = 1620 and
  // height 200.
  const float h = float(engine::Screen::height());
  return engine::Json::array({lo.x, h - hi.y, hi.x - lo.x, hi.y - lo.y});
}

// The walk starts at the object itself, so an object counts as within itself.
bool IsWithin(const engine::GameObject& obj, const engine::GameObject& ancestor) {
  for (const engine::Transform* t = &obj.transform(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

// The point is inside when it lies on the same side of all edges, whichever way round the corners
// run. An edge whose line passes through the point has no say, so points on the border count as
// inside.
bool InQuad(const std::array<glm::vec2, 4>& q, glm::vec2 p) {
  bool sign = false, first = true;
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 a = q[i], b = q[(i + 1) % 4];
    const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (c == 0) continue;
    if (first)
      sign = c > 0, first = false;
    else if ((c > 0) != sign)
      return false;
  }
  // Still true here means that no edge gave a side, as with four equal corners: such a quad holds
  // no point.
  return !first;
}

using DrawList = std::vector<engine::UiSystem::Drawn>;

// Whether something drawn after item `i` (and not part of `own`) lies over
// the screen point `p`.
bool CoveredAfter(const DrawList& drawn, size_t i, glm::vec2 p, const engine::GameObject* own) {
  // Item `i` itself is tested too, so a text in the list must pass the index after its own; 0
  // tests the whole list.
  for (size_t k = i; k < drawn.size(); ++k) {
    const engine::Graphic* g = drawn[k].graphic;
    // Children of `own` count as part of it; with a null `own` nothing is exempt.
    if (own && IsWithin(g->gameObject(), *own)) continue;
    // Even a light dimming over it means a panel has the player's eye.
    if (dynamic_cast<const engine::Text*>(g) || g->color.a < 0.1f) continue;
    if (InQuad(drawn[k].corners, p)) return true;
  }
  return false;
}

// The world's texts (signs and prices over the scene) in the camera's view.
void WorldTexts(engine::World& world, const DrawList& drawn, engine::Json& texts) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  for (engine::WorldText* wt : world.FindComponents<engine::WorldText>()) {
    if (!wt->isActiveAndEnabled() || wt->text.empty() || wt->color.a <= 0.05f) continue;
    const auto box = wt->ScreenBoxThrough(*cam);
    if (!box.inView || wt->CutOff(*cam)) continue;  // not drawn
    // Only boxes wholly off the screen are dropped. One that is partly outside keeps its full
    // size, so its coordinates can be negative.
    if (box.max.x < 0 || box.max.y < 0 || box.min.x > engine::Screen::width() ||
        box.min.y > engine::Screen::height())
      continue;
    auto font = wt->font ? wt->font : engine::Font::Default();
    // Turns a line height back into a font size: 48 pixels with a font line height of 1.2 give 40.
    const float px = font ? box.lineHeight / font->lineHeight() : box.lineHeight;
    texts.push_back({{"path", PathOf(wt->gameObject())},
                     {"text", wt->text},
                     {"box", Box(box.min, box.max)},
                     {"px", px},
                     {"color", Vec(wt->color)},
                     {"outline", Vec(wt->outlineColor)},
                     {"outlinePx", wt->outlineColor.a > 0 ? 0.1f * px : 0.0f},
                     {"world", true},
                     {"covered", CoveredAfter(drawn, 0, (box.min + box.max) * 0.5f, nullptr)}});
  }
}

// Where the layout places a text's glyphs inside the drawn rectangle
// [lo, hi], `px` pixels high: the box's bottom-left corner and its size.
std::pair<glm::vec2, glm::vec2> GlyphBox(const engine::Text& t, float px, glm::vec2 lo,
                                         glm::vec2 hi) {
  engine::TextRun run;
  run.text = t.text;
  run.size = px;
  run.wrap = t.wrap;
  run.font = t.font;
  run.rect = glm::vec4(lo, hi - lo);
  glm::vec2 size(0.0f);
  // The block is as wide as its widest line and as high as all its lines together.
  for (const std::string& line : engine::Overlay::WrapLines(run)) {
    const glm::vec2 m = engine::Overlay::MeasureText(line, px, t.font.get());
    size.x = std::max(size.x, m.x);
    size.y += m.y;
  }
  // Held to the rectangle, so text that overflows cannot push the offsets below outside it.
  size = glm::min(size, hi - lo);
  // Left and bottom are the defaults. In a rectangle from x 100 to 300, a block 80 wide starts at
  // 160 when centred and at 220 when right-aligned.
  glm::vec2 a = lo;
  if (t.alignment == engine::TextAlign::Center) a.x = lo.x + (hi.x - lo.x - size.x) * 0.5f;
  if (t.alignment == engine::TextAlign::Right) a.x = hi.x - size.x;
  if (t.verticalAlignment == engine::TextVerticalAlign::Middle)
    a.y = lo.y + (hi.y - lo.y - size.y) * 0.5f;
  if (t.verticalAlignment == engine::TextVerticalAlign::Top) a.y = hi.y - size.y;
  return {a, size};
}

// The UI's texts, in drawing order.
void UiTexts(const DrawList& drawn, engine::Json& texts) {
  for (size_t i = 0; i < drawn.size(); ++i) {
    const auto& d = drawn[i];
    const auto* t = dynamic_cast<const engine::Text*>(d.graphic);
    // The height check also guards the division that follows.
    if (!t || t->text.empty() || t->color.a <= 0.05f || d.rect.height <= 0) continue;
    // Pixels per local unit, from the drawn height of the rectangle.
    const float ppu = glm::length(d.corners[3] - d.corners[0]) / d.rect.height;
    // A rectangle 50 units high drawn 100 pixels high has a scale of 2, so font size 30 becomes 60
    // pixels.
    const float px = t->fontSize * ppu;
    const glm::vec2 lo = glm::min(glm::min(d.corners[0], d.corners[1]), d.corners[2]);
    const glm::vec2 hi = glm::max(glm::max(d.corners[0], d.corners[1]), d.corners[2]);
    const auto [a, size] = GlyphBox(*t, px, lo, hi);
    texts.push_back({{"path", PathOf(t->gameObject())},
                     {"text", t->text},
                     {"box", Box(a, a + size)},
                     {"px", px},
                     {"color", Vec(t->color)},
                     {"outline", Vec(t->outlineColor)},
                     {"outlinePx", t->outlineColor.a > 0 ? t->outlineWidth * ppu : 0.0f},
                     {"world", false},
                     {"covered", CoveredAfter(drawn, i + 1, a + size * 0.5f, &t->gameObject())}});
  }
}

// The buttons a tap can reach: the button's middle is not under a later graphic.
void Buttons(engine::World& world, engine::Json& buttons) {
  for (engine::Button* b : world.FindComponents<engine::Button>()) {
    if (!b->isActiveAndEnabled()) continue;
    auto* rt = b->gameObject().GetComponent<engine::RectTransform>();
    if (!rt) continue;
    const engine::Rect r = rt->screenRect();
    if (r.width <= 0 || r.height <= 0) continue;
    bool reachable = false;
    // The first hit alone decides: the button is reachable if that is the button or something
    // inside it, such as its label. No hit at all leaves it unreachable.
    for (engine::Graphic* g : world.System<engine::UiSystem>().RaycastAll(r.center())) {
      reachable = IsWithin(g->gameObject(), b->gameObject());
      break;
    }
    if (!reachable) continue;
    // A button that is not interactable is still listed, with its flag saying so.
    buttons.push_back({{"path", PathOf(b->gameObject())},
                       {"box", Box(r.min(), r.max())},
                       {"interactable", b->interactable}});
  }
}

}  // namespace

engine::Json UiBoxes() {
  engine::Json out;
  out["screen"] = engine::Json::array({engine::Screen::width(), engine::Screen::height()});
  // Made before the world check, so both keys hold an empty array when there is no current world.
  engine::Json texts = engine::Json::array();
  engine::Json buttons = engine::Json::array();
  if (engine::World::HasCurrent()) {
    engine::World& world = engine::World::Current();
    const auto drawn = world.System<engine::UiSystem>().DrawList();
    // The world's texts first: the UI is drawn over them.
    WorldTexts(world, drawn, texts);
    UiTexts(drawn, texts);
    Buttons(world, buttons);
  }
  out["texts"] = texts;
  out["buttons"] = buttons;
  return out;
}

bool WriteUiBoxes(const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << UiBoxes().dump(1) << "\n";
  // A failed open or write leaves the stream in a failed state, so this one test covers them all;
  // flushing first brings out errors in bytes still buffered.
  return bool(out.flush());
}

}  // namespace app
