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
// The picture looked at: 320 x 200 indices, every pixel the same share of the 4:3 picture shown.
inline constexpr int kPicturePixels = 320 * 200;
// The eye sees fine detail as its average: luminance is read as the mean over square patches
// of 8 x 8 pixels, 40 x 25 of them over the 320 x 200 picture (each the same share of it).
inline constexpr int kPatchSide = 8;
inline constexpr int kPatchColumns = 320 / kPatchSide;
inline constexpr int kPatchRows = 200 / kPatchSide;
inline constexpr int kPatches = kPatchColumns * kPatchRows;
// Patches that swing the same way one after another within this many refreshes, each holding
// its new level to the last of them, change the picture together (a wipe), counted once each
// has held it this many refreshes: patches flickering out of step, each swinging back within
// a refresh or two, never add up to a change.
inline constexpr int kSweepRefreshes = 5;
inline constexpr int kHeldRefreshes = 2;
// The gentle stage keeps what it calms to this share of the most contrast the rules would let
// through, so that the rounding of any output (its widening of the DAC, a display's gamma, a
// video's colour conversion) cannot turn a calmed swing into one that counts.
inline constexpr float kGentleMargin = 0.80f;
// At most three flashes in any one second: six changes; a seventh begins the fourth flash.
inline constexpr int kMostChangesPerSecond = 6;

}  // namespace gentle
