/*
 * Writes small PNG and JSON files into an asset directory, loads them through Resources, and
 * checks the materials, textures and sprites that come back, broken input included. The middle
 * tests put renderers into a TestWorld and follow one rule: renderers may share a material until
 * material() or materials() is called, which gives the caller's renderer its own copy, and later
 * edits through it stay there. The last test joins both halves by spawning a prefab from JSON,
 * then moving and cloning it.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "platform/render/asset_dir.h"
#include "platform/render/render.h"
#include "support/test_world.h"

namespace {

using namespace engine;
using render_test::AssetDir;

// A w x h PNG whose top row is red and every other row blue.
std::vector<uint8_t> Png(int w, int h) {
  // The buffer starts zeroed, so green is never written and stays 0; alpha has to be set, or the
  // image would be fully transparent.
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = y == 0 ? 255 : 0;
      p[2] = y == 0 ? 0 : 255;
      p[3] = 255;
    }
  std::vector<uint8_t> out;
  // stb may hand over the encoded bytes in more than one call, so the callback appends to out
  // instead of assigning. The last argument is the row stride in bytes, w * 4 for tightly packed
  // RGBA.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

TEST(MaterialTest, LoadsFromJsonWithEveryKind) {
  AssetDir assets;
  // Width and height differ, so a loader that swapped them would fail the 8 and 4 checks below.
  // The material names this image without its extension.
  assets.Write("Textures/Dirt.png", Png(8, 4));
  assets.Write("MaterIals/Dirt/Wall.json", R"({
      "shader": "Unlit", "color": [0.5, 0.25, 1, 1], "texture": "Textures/Dirt",
      "offset": [0, 0.5], "scale": [0.5, 2],
      "floats": {"_OutlineWidth": 3}, "colors": {"_OutlineColor": [0, 0, 0, 1]}})");
  auto m = Resources::Load<Material>("MaterIals/Dirt/Wall");
  ASSERT_NE(m, nullptr);
  // The name is the last part of the path, without directory or extension.
  EXPECT_EQ(m->name, "Wall");
  ASSERT_NE(m->shader, nullptr);
  EXPECT_EQ(m->shader->name(), "Unlit");
  EXPECT_EQ(m->color(), glm::vec4(0.5f, 0.25f, 1, 1));
  ASSERT_NE(m->mainTexture(), nullptr);
  EXPECT_EQ(m->mainTexture()->width(), 8);
  EXPECT_EQ(m->mainTexture()->height(), 4);
  EXPECT_EQ(m->mainTextureOffset(), glm::vec2(0, 0.5f));
  EXPECT_EQ(m->mainTextureScale(), glm::vec2(0.5f, 2));
  EXPECT_FLOAT_EQ(m->GetFloat("_OutlineWidth"), 3);
  EXPECT_EQ(m->GetColor("_OutlineColor"), glm::vec4(0, 0, 0, 1));
  // The same path gives the same shared material.
  EXPECT_EQ(Resources::Load<Material>("MaterIals/Dirt/Wall"), m);
}

// Failure is graded. A missing or unparsable file gives null, while a readable material whose
// texture is missing still loads, with a null texture, its other values intact and the missing
// path in the log.
TEST(MaterialTest, MissingOrBrokenPiecesAreEmptyNotFatal) {
  AssetDir assets;
  testing_support::LogCapture log;
  EXPECT_EQ(Resources::Load<Material>("MaterIals/Nothing"), nullptr);
  assets.Write("MaterIals/Bad.json", "{not json");
  EXPECT_EQ(Resources::Load<Material>("MaterIals/Bad"), nullptr);
  assets.Write("MaterIals/HalfThere.json",
               R"({"texture": "Textures/Gone", "color": [1, 0, 0, 1]})");
  auto m = Resources::Load<Material>("MaterIals/HalfThere");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mainTexture(), nullptr);
  EXPECT_EQ(m->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_TRUE(log.Contains("Textures/Gone"));
  // The first four bytes match the PNG signature and the rest do not, so recognising the start of
  // the file is not enough to accept it.
  assets.Write("Textures/Corrupt.png", std::string("\x89PNG garbage"));
  EXPECT_EQ(Resources::Load<Texture>("Textures/Corrupt"), nullptr);
  // Paths cannot leave the asset root.
  EXPECT_EQ(Resources::Load<Material>("../MaterIals/Bad"), nullptr);
}

// An unset colour reads as white and an unset scale as 1, so a blank material leaves its texture
// untinted and unstretched; floats and offsets read as 0.
TEST(MaterialTest, ParameterDefaults) {
  Material m;
  EXPECT_EQ(m.color(), glm::vec4(1.0f));
  EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.0f);
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0.0f));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(1.0f));
  // Setting one half of the texture transform keeps the other half's default.
  m.SetTextureOffset("_MainTex", {0, 1});
  EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(1.0f));
  m.SetTextureScale("_MainTex", {0.5f, 6});
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0, 1));
  // GetFloat answers 0 for an absent name, so its result alone cannot tell unset from set to 0;
  // HasProperty can.
  EXPECT_FALSE(m.HasProperty("_Radius"));
  m.SetFloat("_Radius", 0.1f);
  EXPECT_TRUE(m.HasProperty("_Radius"));
}

// Without a GL handle the pixels must still be readable from memory. A sprite with no sidecar
// covers the whole image, so its uv runs from 0 to 1.
TEST(MaterialTest, ImagesKeepTheirSizeAndRowsHeadless) {
  AssetDir assets;
  assets.Write("Sprites/Coin.png", Png(6, 3));
  auto coin = Resources::Load<Sprite>("Sprites/Coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->size(), glm::vec2(6, 3));
  EXPECT_EQ(coin->uv(), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(coin->texture()->GetPixel(0, 0), glm::vec4(1, 0, 0, 1));  // top row first
  EXPECT_EQ(coin->texture()->GetPixel(5, 2), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(coin->texture()->handle, 0u);

  // A sidecar cuts a region (kept inside the image) and sets the nine-slice border.
  assets.Write("Sprites/Panel.png", Png(10, 10));
  assets.Write("Sprites/Panel.json", R"({"rect": [2, 4, 50, 3], "border": [1, 2, 1, 2]})");
  auto panel = Resources::Load<Sprite>("Sprites/Panel");
  ASSERT_NE(panel, nullptr);
  // The asked width of 50 would run past the right edge: starting at x = 2 in a 10 wide image
  // leaves 8. The height of 3 fits, since 4 + 3 = 7.
  EXPECT_EQ(panel->rect(), glm::vec4(2, 4, 8, 3));
  // The uv holds two corners, not a corner and a size: 2/10 and 4/10, then (2 + 8)/10 and (4 +
  // 3)/10.
  EXPECT_EQ(panel->uv(), glm::vec4(0.2f, 0.4f, 1.0f, 0.7f));
  EXPECT_EQ(panel->border, glm::vec4(1, 2, 1, 2));
}

// --- Per-renderer material instances ---

struct TwoRenderers : ::testing::Test {
  testing_support::TestWorld w;
  std::shared_ptr<Material> shared = std::make_shared<Material>();
  // Both stay null until SetUp has run. They point at components of objects created in w, so they
  // must not be used beyond its lifetime.
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
  void SetUp() override {
    // Not the default white, so a copy that lost its values would be noticed.
    shared->SetColor({0.1f, 0.2f, 0.3f, 1});
    a = w->CreateObject("A")->AddComponent<MeshRenderer>();
    b = w->CreateObject("B")->AddComponent<MeshRenderer>();
    a->sharedMaterials = {shared};
    b->sharedMaterials = {shared};
  }
};

TEST_F(TwoRenderers, MaterialIsThisRenderersOwnCopy) {
  auto mine = a->material();
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, shared);
  EXPECT_EQ(a->material(), mine);  // copied once only
  // The copy takes the shared material's place on this renderer, so sharedMaterial() no longer
  // returns the original once material() has been called.
  EXPECT_EQ(a->sharedMaterial(), mine);
  mine->SetColor({1, 0, 0, 1});
  mine->SetTextureOffset("_MainTex", {0, 0.5f});
  EXPECT_EQ(shared->color(), glm::vec4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(b->sharedMaterial(), shared);
  // The copy for b is made only here, after a's edits, and must still start from the untouched
  // original.
  EXPECT_EQ(b->material()->color(), glm::vec4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(b->material()->mainTextureOffset(), glm::vec2(0.0f));
}

TEST_F(TwoRenderers, AssigningAMaterialUsesItUntilTheNextCopy) {
  auto other = std::make_shared<Material>();
  // A material set from outside counts as shared even when the renderer is the only one using it,
  // so the next material() call copies it before handing it out for edits.
  a->SetMaterial(other);
  EXPECT_EQ(a->sharedMaterial(), other);
  auto copy = a->material();
  EXPECT_NE(copy, other);
  copy->SetFloat("_OutlineWidth", 10);
  EXPECT_FLOAT_EQ(other->GetFloat("_OutlineWidth"), 0);
  // Replacing the shared list directly is noticed too.
  a->sharedMaterials = {shared};
  // By now a has already made a copy once. Remembering only that fact would hand out shared itself
  // here, and an edit would reach b as well.
  EXPECT_NE(a->material(), shared);
  EXPECT_EQ(shared->GetFloat("_OutlineWidth"), 0);
}

TEST_F(TwoRenderers, ClonesGetTheirOwnInstancesToo) {
  // This gives a its own instance before the cloning, so the clone starts out from an instance and
  // not from the fixture's shared material.
  a->material()->SetColor({0, 1, 0, 1});
  GameObject* clone = w->Instantiate(&a->gameObject());
  auto* c = clone->GetComponent<MeshRenderer>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->sharedMaterial()->color(), glm::vec4(0, 1, 0, 1));
  // The clone must not take over a's claim to the instance: if it did, this blue would be written
  // into a's material too.
  c->material()->SetColor({0, 0, 1, 1});
  EXPECT_EQ(a->material()->color(), glm::vec4(0, 1, 0, 1));
}

// Characters colour materials 0, 2 and 3 and never 1; each keeps its own.
TEST(SkinnedMaterialsTest, EveryMaterialIsPerRenderer) {
  testing_support::TestWorld w;
  std::vector<std::shared_ptr<Material>> set;
  for (int i = 0; i < 4; ++i) set.push_back(std::make_shared<Material>());
  auto* p = w->CreateObject("Player")->AddComponent<SkinnedMeshRenderer>();
  auto* q = w->CreateObject("Worker")->AddComponent<SkinnedMeshRenderer>();
  p->sharedMaterials = set;
  q->sharedMaterials = set;
  auto mats = p->materials();
  ASSERT_EQ(mats.size(), 4u);
  // The vector holds pointers to the renderer's own materials, so colouring through it changes
  // what the renderer uses.
  for (int i : {0, 2, 3}) mats[size_t(i)]->SetColor({1, 0, 0, 1});
  // A second call has to return the same instances. Fresh copies would drop the outline colour or
  // the red set just before.
  for (auto& m : p->materials()) m->SetColor("_OutlineColor", {1, 1, 1, 1});
  auto again = p->materials();
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(again[i], mats[i]);
  EXPECT_EQ(again[1]->color(), glm::vec4(1.0f));
  for (auto& m : q->materials()) {
    EXPECT_EQ(m->color(), glm::vec4(1.0f));
    // GetColor on an unset name gives zeros, unlike color(), which defaults to white.
    EXPECT_EQ(m->GetColor("_OutlineColor"), glm::vec4(0.0f));
  }
  for (auto& m : set) EXPECT_EQ(m->color(), glm::vec4(1.0f));
}

TEST(RendererDataTest, RenderersLoadFromPrefabData) {
  AssetDir assets;
  assets.Write("MaterIals/Skin.json", R"({"color": [1, 0.8, 0.6, 1]})");
  testing_support::TestWorld w;
  // The bone path is relative to the object holding the renderer, and it names children that come
  // later in the data, so it cannot be resolved before they exist.
  Json data = Json::parse(R"({
    "name": "Miner", "components": [
      {"type": "SkinnedMeshRenderer", "sharedMaterials": ["MaterIals/Skin", "MaterIals/Skin",
                                                           "MaterIals/Skin", "MaterIals/Skin"],
       "parts": [{"bone": "Body/ArmL", "mesh": "Cube", "material": 2,
                  "position": [0, -0.3, 0], "scale": [0.2, 0.6, 0.2]},
                 {"mesh": "Sphere", "material": 0}]}],
    "children": [{"name": "Body", "children": [{"name": "ArmL", "position": [0.4, 1.2, 0]}]},
                 {"name": "Sign", "components": [
                   {"type": "MeshRenderer", "mesh": "Quad", "sharedMaterials": ["MaterIals/Skin"],
                    "castShadows": false},
                   {"type": "WorldText", "text": "12", "alignment": "Right", "size": 2}]}]})");
  GameObject* miner = w->SpawnFromJson(data);
  ASSERT_NE(miner, nullptr);
  auto* skin = miner->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->sharedMaterials.size(), 4u);
  ASSERT_NE(skin->sharedMaterials[0], nullptr);
  EXPECT_EQ(skin->sharedMaterials[0]->color(), glm::vec4(1, 0.8f, 0.6f, 1));
  ASSERT_EQ(skin->parts.size(), 2u);
  GameObject* arm = miner->transform().Find("Body/ArmL")
                        ? &miner->transform().Find("Body/ArmL")->gameObject()
                        : nullptr;
  EXPECT_EQ(skin->parts[0].bone.get(), arm);
  EXPECT_EQ(skin->parts[0].material, 2);
  EXPECT_EQ(skin->parts[1].bone.get(), nullptr);

  // A part hangs at its bone: its box moves with the arm.
  glm::vec3 lo, hi;
  // The cube is 0.6 tall and centred 0.3 below its bone, so its top is at the bone's height.
  // Raising the bone from 1.2 to 5 lifts that top by 3.8, more than the 3 asked for below.
  skin->GetWorldBounds(lo, hi);
  arm->transform().SetLocalPosition({0.4f, 5, 0});
  glm::vec3 lo2, hi2;
  skin->GetWorldBounds(lo2, hi2);
  EXPECT_GT(hi2.y, hi.y + 3);

  // Clones point at their own bones.
  GameObject* twin = w->Instantiate(miner);
  auto* twinSkin = twin->GetComponent<SkinnedMeshRenderer>();
  // A bone reference copied as it stands would still name the first miner's arm, and the twin's
  // part would follow the wrong body.
  EXPECT_EQ(twinSkin->parts[0].bone.get(), &twin->transform().Find("Body/ArmL")->gameObject());

  GameObject* sign = &miner->transform().Find("Sign")->gameObject();
  auto* quad = sign->GetComponent<MeshRenderer>();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->mesh, "Quad");
  EXPECT_FALSE(quad->castShadows);
  auto* text = sign->GetComponent<WorldText>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "12");
  // The data spells the alignment as a word, which is turned into the enum value on loading.
  EXPECT_EQ(text->alignment, TextAlign::Right);
  EXPECT_FLOAT_EQ(text->size, 2);
}

}  // namespace
