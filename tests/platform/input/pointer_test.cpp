#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace I = engine::Input;

TEST(Input, PointerPressHoldRelease) {
  I::Reset();
  I::FeedPointerDown({10, 20});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerDown());
  EXPECT_TRUE(I::GetPointer());
  EXPECT_FALSE(I::GetPointerUp());
  EXPECT_EQ(I::GetAxis("Mouse X"), 0.0f) << "a new touch has not moved";
  I::FeedPointerMove({30, 10});
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerDown());
  EXPECT_TRUE(I::GetPointer());
  EXPECT_FLOAT_EQ(I::GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(I::GetAxis("Mouse Y"), -1.0f);
  I::FeedPointerUp({30, 10});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_FALSE(I::GetPointer());
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerUp());
}

TEST(Input, TapWithinOneFrameIsSeenAsBothPressAndRelease) {
  I::Reset();
  I::FeedPointerDown({5, 5});
  I::FeedPointerUp({5, 5});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerDown());
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_FALSE(I::GetPointer());
}

TEST(Input, KeyDownOnlyInTheFrameItWentDown) {
  I::Reset();
  I::FeedKeyDown(engine::Key::Alpha3);
  I::NewFrame();
  EXPECT_TRUE(I::GetKeyDown(engine::Key::Alpha3));
  EXPECT_FALSE(I::GetKeyDown(engine::Key::Alpha1));
  I::NewFrame();
  EXPECT_FALSE(I::GetKeyDown(engine::Key::Alpha3));
  EXPECT_TRUE(I::GetKey(engine::Key::Alpha3));
  I::FeedKeyUp(engine::Key::Alpha3);
  I::NewFrame();
  EXPECT_FALSE(I::GetKey(engine::Key::Alpha3));
}
