#pragma once
// The seven full-screen pictures: 320 x 200 palette indices, row 0 first, no palette of their own.
#include <cstdint>

inline constexpr int kPictureBytes = 64000;

extern const uint8_t CreditsPicture[kPictureBytes];
extern const uint8_t NoiseTextPicture[kPictureBytes];
extern const uint8_t OutlineWordPicture[kPictureBytes];
extern const uint8_t FlagTextPicture[kPictureBytes];
extern const uint8_t WalkFrameA[kPictureBytes];
extern const uint8_t WalkFrameB[kPictureBytes];
extern const uint8_t ClosingPicture[kPictureBytes];
