// Prefab and scene data: nested instances with overrides, references by path,
// missing resources, scene loading by number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using testing_support::TestWorld;

namespace {

// The data component that the JSON in these tests fills in. `other` and `partner` are written as
// paths that start at the object holding the component, so "Hub" on a wheel means that wheel's own
// child. `spawn` is written as an asset name instead and refers to a template, not to an object in
// the clone.
class Part : public Component {
 public:
  float weight = 1;
  std::string label;
  Handle<GameObject> other;
  Handle<Part> partner;
  Handle<GameObject> spawn;  // a template reference
  // The strings here are the keys the JSON must use. A key with no matching Field is logged and
  // skipped, as "nope" is in a test below.
  static void Reflect(engine::TypeBuilder<Part>& t) {
    t.Field("weight", &Part::weight).Field("label", &Part::label).Field("other", &Part::other);
    t.Field("partner", &Part::partner).Field("spawn", &Part::spawn);
  }
};
QUARRY_COMPONENT(Part);

// Counts OnDestroy calls, so a scene change can be checked for how many objects it ended as well
// as which ones remain.
class Survivor : public Component {
 public:
  // Shared by all instances and never reset by the class, so a test sets it to 0 just before the
  // step it measures.
  static int destroyed;
  void OnDestroy() override { ++destroyed; }
};
int Survivor::destroyed = 0;
QUARRY_COMPONENT(Survivor);

// Points the global resource root at a fresh temporary directory for one test and puts the old
// root back afterwards. The tests declare it before their TestWorld, so the world is destroyed
// first, while the root and its files still exist.
class AssetDir {
 public:
  AssetDir() {
    // The process id keeps test processes running side by side apart, and the counter separates
    // instances within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("quarry-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    // Must be read before SetRoot replaces it, since the destructor restores this value.
    previous_ = engine::Resources::root();
    engine::Resources::SetRoot(dir_.string());
    // The cache outlives a change of root, so entries loaded under the old root could otherwise
    // answer for the same names here. The destructor clears it again for the same reason.
    engine::Resources::ClearCache();
  }
  ~AssetDir() {
    engine::Resources::SetRoot(previous_);
    engine::Resources::ClearCache();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& rel, const std::string& text) {
    auto p = dir_ / rel;
    // An ofstream does not create directories, so "Prefabs/Wheel.json" needs its folder made
    // first.
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // test loads it.
    std::ofstream(p) << text;
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::string previous_;
};

}  // namespace

TEST(Prefab, NestedInstancesWithOverridesAndReferences) {
  AssetDir assets;
  assets.Write("Prefabs/Wheel.json", R"({
    "components": [{"type": "Part", "weight": 2, "label": "wheel", "other": "Hub"}],
    "children": [{"name": "Hub", "position": [0, 0.5, 0]}]})");
  assets.Write("Prefabs/Cart.json", R"({
    "name": "Cart", "tag": "Player", "layer": 6,
    "components": [{"type": "Part", "label": "cart", "other": "Back/Hub", "partner": "Front",
                    "spawn": {"asset": "Prefabs/Wheel"}}],
    "children": [
      {"prefab": "Prefabs/Wheel", "name": "Front", "position": [1, 0, 0]},
      {"prefab": "Prefabs/Wheel", "name": "Back", "position": [-1, 0, 0],
       "components": [{"type": "Part", "weight": 5}],
       "overrides": {"Hub": {"active": false, "scale": [2, 2, 2]}}}]})");
  TestWorld w;
  GameObject* tmpl = w->LoadTemplate("Prefabs/Cart");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->isTemplate());
  EXPECT_EQ(w->Find("Cart"), nullptr) << "templates are not in the scene";

  GameObject* cart = w->Instantiate(tmpl);
  EXPECT_EQ(cart->name, "Cart(Clone)");
  EXPECT_EQ(cart->tag, "Player");
  EXPECT_EQ(cart->layer, 6);
  // Only the root's name gains "(Clone)"; children keep the names that paths rely on.
  GameObject* front = &cart->transform().Find("Front")->gameObject();
  GameObject* back = &cart->transform().Find("Back")->gameObject();
  auto* fp = front->GetComponent<Part>();
  auto* bp = back->GetComponent<Part>();
  ASSERT_TRUE(fp && bp);
  EXPECT_EQ(fp->weight, 2);
  EXPECT_EQ(fp->label, "wheel");
  // Three values compete for this weight: 1 from the class, 2 from Wheel.json and 5 from
  // Cart.json. The outermost file wins.
  EXPECT_EQ(bp->weight, 5) << "instance override";
  EXPECT_EQ(bp->label, "wheel") << "fields not overridden keep the template's";
  EXPECT_EQ(back->GetComponents<Part>().size(), 1u) << "override sets, it does not add";
  EXPECT_EQ(back->transform().localPosition().x, -1);
  GameObject* backHub = &back->transform().Find("Hub")->gameObject();
  EXPECT_FALSE(backHub->activeSelf());
  EXPECT_EQ(backHub->transform().localScale().x, 2);
  EXPECT_TRUE(front->transform().Find("Hub")->gameObject().activeSelf());
  // References resolve inside the clone, including ones set inside nested prefabs.
  auto* cp = cart->GetComponent<Part>();
  // Both wheels have a child called Hub, so identity is compared, not the name: "Back/Hub" must
  // lead to the one under Back.
  EXPECT_EQ(cp->other.get(), backHub);
  // The path names the object Front, but the handle is typed, so it yields that object's Part.
  EXPECT_EQ(cp->partner.get(), fp);
  EXPECT_EQ(fp->other.get(), &front->transform().Find("Hub")->gameObject());
  ASSERT_TRUE(cp->spawn);
  EXPECT_TRUE(cp->spawn->isTemplate());
}

TEST(Prefab, MissingResourcesAreEmptyReferences) {
  AssetDir assets;
  TestWorld w;
  EXPECT_EQ(w->LoadTemplate("Prefabs/Nothing"), nullptr);
  EXPECT_EQ(engine::Resources::LoadTemplate("Prefabs/Nothing"), nullptr);
  EXPECT_EQ(w->Instantiate(nullptr), nullptr);
  EXPECT_FALSE(engine::Resources::LoadText("../etc/passwd")) << "paths stay inside the root";
  // This file exists but does not parse, and gives the same null as one that is absent.
  assets.Write("Prefabs/Bad.json", "{not json");
  testing_support::LogCapture log;
  EXPECT_EQ(w->LoadTemplate("Prefabs/Bad"), nullptr);
}

// The unknown type is listed before Part, and the unknown field before weight, so reading 3 shows
// that loading carries on past both.
TEST(Prefab, UnknownTypesAndFieldsAreLoggedNotFatal) {
  AssetDir assets;
  assets.Write(
      "Prefabs/Odd.json",
      R"({"components": [{"type": "NoSuchType"}, {"type": "Part", "nope": 1, "weight": 3}]})");
  TestWorld w;
  testing_support::LogCapture log;
  GameObject* o = w->Instantiate(w->LoadTemplate("Prefabs/Odd"));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetComponent<Part>()->weight, 3);
  EXPECT_TRUE(log.Contains("NoSuchType"));
  EXPECT_TRUE(log.Contains("nope"));
}

// Prefabs that multiply: each level nests the one below 40 times, so the top
// one would be 2.6 million objects. What one file may build is
// bounded; the part within the bound is built, and the rest left out.
TEST(Prefab, APrefabThatMultipliesItselfIsCutAtTheBound) {
  AssetDir assets;
  assets.Write("Prefabs/L0.json", R"({"name": "Leaf"})");
  // Five small files describe 1 + 40 + 1,600 + 64,000 + 2,560,000 = 2,625,641 objects, because
  // each level names the one below it 40 times.
  for (int level = 1; level <= 4; ++level) {
    std::string children;
    for (int i = 0; i < 40; ++i)
      children += std::string(i ? "," : "") + R"({"prefab": "Prefabs/L)" +
                  std::to_string(level - 1) + "\"}";
    assets.Write("Prefabs/L" + std::to_string(level) + ".json",
                 R"({"children": [)" + children + "]}");
  }
  TestWorld w;
  testing_support::LogCapture log;
  GameObject* top = w->LoadTemplate("Prefabs/L4");
  ASSERT_NE(top, nullptr);
  std::size_t built = 0;
  // Walks the tree with an explicit stack, counting each object once, the root included; the
  // visiting order does not affect the count.
  std::vector<const GameObject*> open{top};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    ++built;
    for (const engine::Transform* c : o->transform().children()) open.push_back(&c->gameObject());
  }
  EXPECT_LE(built, engine::World::kMaxObjectsPerFile);
  EXPECT_GT(built, engine::World::kMaxObjectsPerFile / 2) << "the part within the bound is built";
  EXPECT_TRUE(log.Contains("objects; the rest is left out"));
  // Two levels down (1,641 objects) is within the bound and whole.
  EXPECT_EQ(w->LoadTemplate("Prefabs/L2")->transform().childCount(), 40);
}

// A file far larger than any asset of ours is refused unread.
TEST(Prefab, AnAssetFileOverTheSizeBoundIsRefusedUnread) {
  AssetDir assets;
  std::string big = R"({"name": "Big", "children": [)";
  while (big.size() <= engine::Resources::kMaxTextAssetBytes) big += R"({"name": "C"},)";
  // The last entry has no trailing comma, so the text is valid JSON and the refusal comes from its
  // size, not from a parse error.
  big += R"({"name": "C"}]})";
  assets.Write("Prefabs/Big.json", big);
  TestWorld w;
  testing_support::LogCapture log;
  EXPECT_EQ(w->LoadTemplate("Prefabs/Big"), nullptr);
  EXPECT_FALSE(engine::Resources::LoadText("Prefabs/Big.json"));
  EXPECT_TRUE(log.Contains("larger than"));
}

// A scene's number is its position in scenes.json, so 0 is First and 1 is Second. The asynchronous
// load is held back at first to show that the old scene stays until activation is allowed.
TEST(Scenes, LoadByNumberWithProgressActivationAndSurvivors) {
  AssetDir assets;
  assets.Write("Scenes/scenes.json", R"(["First", "Second"])");
  assets.Write("Scenes/First.json", R"({"objects": [
      {"name": "Keep", "components": [{"type": "Survivor"}]},
      {"name": "Drop", "components": [{"type": "Survivor"}]}]})");
  assets.Write("Scenes/Second.json", R"({"objects": [
      {"name": "B", "components": [{"type": "Part", "other": "C"}]},
      {"name": "C"}]})");
  TestWorld w;
  w->LoadScene(0);
  w.Frames(5);
  ASSERT_NE(w->Find("Keep"), nullptr);
  w->DontDestroyOnLoad(w->Find("Keep"));
  Survivor::destroyed = 0;

  auto load = w->LoadSceneAsync(1);
  load->allowSceneActivation = false;
  // Below any real progress, so the first comparison passes even at 0.
  float last = -1;
  for (int i = 0; i < 10; ++i) {
    w.Frame();
    EXPECT_GE(load->progress(), last);
    last = load->progress();
  }
  EXPECT_FALSE(load->isDone()) << "held before activation";
  EXPECT_LT(load->progress(), 1.0f);
  EXPECT_NE(w->Find("Drop"), nullptr);
  load->allowSceneActivation = true;
  w.Frame();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(w->Find("Drop"), nullptr);
  EXPECT_NE(w->Find("Keep"), nullptr);
  // Keep and Drop both carry a Survivor, so a count of 1 means Drop alone was destroyed.
  EXPECT_EQ(Survivor::destroyed, 1);
  GameObject* b = w->Find("B");
  ASSERT_NE(b, nullptr);
  // B is listed before C in the file, so its reference has to resolve to an object that comes
  // later.
  EXPECT_EQ(b->GetComponent<Part>()->other.get(), w->Find("C"));
  EXPECT_EQ(w->activeSceneIndex(), 1);
}
