// The song "vilkuset.mod": its score and arrangement, position by position.
#pragma once

#include "mod_file.h"

namespace songmaker {

Module ComposeSong();

}  // namespace songmaker
