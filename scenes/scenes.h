#pragma once
// The scenes, in the order the driver runs them. Each returns when the song reaches its end.

void CreditsScene();    // until position 2
void PlasmaScene1();    // until position 4
void InterludeScene();  // until position 9 and the melt
void FlagScene();       // until position 12
void FadeToWhite();     // 64 retraces
void PlasmaScene2();    // until position 14
void PlasmaScene3();    // until position 16
void PatternScene();    // until row 61 of position 26
