// Image fields as prefab data sets them.
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "ui_fixture.h"

namespace {

class ImageFields : public ui_test::UiTest {
 protected:
  // Builds a one-object prefab around the given image fields and spawns it on the canvas. Gives
  // null when spawning fails, so callers assert on the result first.
  engine::Image* Spawn(const engine::Json& fields) {
    engine::Json image = {{"type", "Image"}};
    // Merges the fields into the component entry; a "type" key among them would overwrite the
    // component's name.
    image.update(fields);
    engine::Json data = {{"name", "Panel"}, {"components", {{{"type", "RectTransform"}}, image}}};
    engine::GameObject* o = w->SpawnFromJson(data, &canvas->transform());
    return o ? o->GetComponent<engine::Image>() : nullptr;
  }
};

// The image type has its own key, since "type" already names the component;
// it takes the enumerator's name or number and ignores anything else.
TEST_F(ImageFields, ImageTypeIsReadByNameOrNumber) {
  struct Case {
    engine::Json value;
    engine::ImageType expected;
  };
  // Names are case sensitive, so "sliced" falls back to Simple, as do numbers outside the
  // enumerators and a boolean.
  const Case cases[] = {
      {"Sliced", engine::ImageType::Sliced}, {"Filled", engine::ImageType::Filled},
      {1, engine::ImageType::Sliced},        {2, engine::ImageType::Filled},
      {"sliced", engine::ImageType::Simple}, {3, engine::ImageType::Simple},
      {-1, engine::ImageType::Simple},       {true, engine::ImageType::Simple},
  };
  for (const Case& k : cases) {
    // Spawns a new image per case, so Simple is the untouched default and not a leftover from the
    // case before.
    engine::Image* img = Spawn({{"imageType", k.value}, {"fillAmount", 0.5f}});
    ASSERT_NE(img, nullptr) << k.value.dump();
    EXPECT_EQ(img->type, k.expected) << k.value.dump();
    EXPECT_FLOAT_EQ(img->fillAmount, 0.5f) << "the other fields still read, " << k.value.dump();
  }
}

TEST_F(ImageFields, ClonesKeepTheImageType) {
  engine::Image* img = Spawn({{"imageType", "Filled"}, {"fillMethod", "Vertical"}});
  ASSERT_NE(img, nullptr);
  // Clones the live object, so the type and fill method must be carried over by the copy.
  engine::GameObject* copy = w->Instantiate(&img->gameObject(), &canvas->transform());
  ASSERT_NE(copy, nullptr);
  auto* cloned = copy->GetComponent<engine::Image>();
  EXPECT_EQ(cloned->type, engine::ImageType::Filled);
  EXPECT_EQ(cloned->fillMethod, engine::FillMethod::Vertical);
}

}  // namespace
