#include "scenes/scenes.h"

// Not drawn yet: the step is skipped.
void CreditsScene() {}
