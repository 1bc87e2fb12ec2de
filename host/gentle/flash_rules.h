#pragma once
// The thresholds by which a flash is counted: the general-flash and red-flash rules that
// broadcasters and the web's accessibility guidelines use.
namespace gentle {

// A general flash is a pair of opposing changes in relative luminance of at least a tenth of
// the maximum, where the darker of the two states is below 0.80.
inline constexpr float kLuminanceSwing = 0.10f;
inline constexpr float kDarkerBelow = 0.80f;
// A red flash is a pair of opposing changes of more than 20 in the red amount (R - G - B) x 320
// that involve a saturated red: one whose red is at least 80 % of R + G + B.
inline constexpr float kRedSwing = 20.0f;
inline constexpr float kSaturatedRedShare = 0.80f;
// Changes count together when they cover at least a quarter of the picture as shown.
inline constexpr float kFlashArea = 0.25f;
// At most three flashes in any one second: six changes; a seventh begins the fourth flash.
inline constexpr int kMostChangesPerSecond = 6;

}  // namespace gentle
