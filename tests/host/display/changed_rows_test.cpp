// The window redraws only the rows that differ from the picture on screen: a row with a single
// index changed, at either end, must count as changed, and only it.
#include "host/display/changed_rows.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int kW = platform::kScreenWidth, kH = platform::kScreenHeight;

TEST(ChangedRows, SameFrameHasNone) {
  std::array<uint8_t, platform::kScreenBytes> frame{};
  frame[1234] = 7;
  EXPECT_TRUE(host::ChangedRows(frame.data(), frame.data()).none());
}

TEST(ChangedRows, OneIndexMakesItsRowChanged) {
  std::array<uint8_t, platform::kScreenBytes> before{}, after{};
  after[0] = 1;                  // first pixel of the first row
  after[7 * kW + kW - 1] = 2;    // last pixel of row 7
  after[(kH - 1) * kW + 5] = 3;  // in the last row
  const host::SourceRows changed = host::ChangedRows(after.data(), before.data());
  EXPECT_EQ(changed.count(), 3u);
  EXPECT_TRUE(changed[0]);
  EXPECT_TRUE(changed[7]);
  EXPECT_TRUE(changed[kH - 1]);
}

}  // namespace
