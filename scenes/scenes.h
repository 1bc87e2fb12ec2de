#pragma once
// The scenes, in the order the driver runs them. Each returns when the song reaches its end.
#include <cstdint>

// Where each scene ends: the song position at which it returns.
inline constexpr uint16_t kCreditsEndPosition = 2;
inline constexpr uint16_t kPlasma1EndPosition = 4;
inline constexpr uint16_t kInterludeWordPosition = 5;   // the outline word replaces the text
inline constexpr uint16_t kInterludeSlidePosition = 6;  // the word slides down
inline constexpr uint16_t kInterludeEndPosition = 9;    // then the melt
inline constexpr uint16_t kFlagEndPosition = 12;
inline constexpr uint16_t kPlasma2EndPosition = 14;
inline constexpr uint16_t kPlasma3EndPosition = 16;
inline constexpr uint16_t kPatternEndPosition = 17;  // the products melt; the strobe begins
// The presentation ends when the song first stands past this row of its last position.
inline constexpr uint16_t kLastPosition = 26;
inline constexpr uint16_t kLastRowBeforeEnd = 60;

void CreditsScene();    // until kCreditsEndPosition
void PlasmaScene1();    // until kPlasma1EndPosition
void InterludeScene();  // until kInterludeEndPosition and the melt
void FlagScene();       // until kFlagEndPosition
void FadeToWhite();     // 64 retraces
void PlasmaScene2();    // until kPlasma2EndPosition
void PlasmaScene3();    // until kPlasma3EndPosition
void PatternScene();    // until row kLastRowBeforeEnd + 1 of kLastPosition
