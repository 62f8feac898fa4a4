#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/screen/screen.h"

namespace I = engine::Input;

namespace {

void ExpectAt(glm::vec2 got, glm::vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// A gamepad's direction and the movement keys add up on the one keys' finger,
// which a real press still takes over.
TEST(InputStickFeed, AddsToTheKeysAndYieldsToARealPress) {
  engine::Screen::SetSize(540, 960);
  I::Reset();
  I::FeedStick({0.5f, 0});
  I::NewFrame();
  ASSERT_TRUE(I::GetPointerDown());
  EXPECT_TRUE(I::stickFromKeys());
  ExpectAt(I::pointerPressPosition(), I::StickPoint({0, 0}));
  ExpectAt(I::pointerPosition(), I::StickPoint({0.5f, 0}));

  I::FeedKeyDown(engine::Key::Up);
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerDown()) << "the same finger moves on";
  ExpectAt(I::pointerPosition(), I::StickPoint({0.5f, 1}));

  I::FeedStick({-0.5f, 0});  // a new direction replaces the last one
  I::NewFrame();
  ExpectAt(I::pointerPosition(), I::StickPoint({-0.5f, 1}));

  I::FeedPointerDown({10, 10});
  I::NewFrame();
  EXPECT_FALSE(I::stickFromKeys());
  ExpectAt(I::pointerPosition(), {10, 10});
  I::FeedPointerUp({10, 10});
  I::FeedKeyUp(engine::Key::Up);
  I::FeedStick({0, 0});
  I::NewFrame();
  I::NewFrame();
  EXPECT_FALSE(I::GetPointer());
  I::Reset();
}

}  // namespace

namespace {

// The keys' finger keeps its directions on screens of any shape.
TEST(InputStickPoint, DirectionsKeepTheirAngleOnAnyScreen) {
  const glm::ivec2 screens[] = {{540, 960}, {1280, 1024}, {1920, 1080}, {300, 1200}};
  I::SetStickGeometry({1080, 1920}, {540, 480}, 150);  // the game's joystick
  for (glm::ivec2 size : screens) {
    engine::Screen::SetSize(size.x, size.y);
    glm::vec2 centre = I::StickPoint({0, 0});
    EXPECT_NEAR(centre.x, size.x * 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, size.y * 0.25f, 1e-3f);
    glm::vec2 d = I::StickPoint({0.6f, 0.8f}) - centre;
    EXPECT_NEAR(d.y / d.x, 0.8f / 0.6f, 1e-4f) << size.x << "x" << size.y;
    EXPECT_GT(glm::length(d), 0.0f);
  }
  engine::Screen::SetSize(540, 960);
  I::Reset();
}

}  // namespace
