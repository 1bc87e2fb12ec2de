// Placeholder blocks until the drawn pictures are embedded.
#include "pictures/pictures.h"

const uint8_t CreditsPicture[kPictureBytes] = {};
const uint8_t NoiseTextPicture[kPictureBytes] = {};
const uint8_t OutlineWordPicture[kPictureBytes] = {};
const uint8_t FlagTextPicture[kPictureBytes] = {};
const uint8_t WalkFrameA[kPictureBytes] = {};
const uint8_t WalkFrameB[kPictureBytes] = {};
const uint8_t ClosingPicture[kPictureBytes] = {};
