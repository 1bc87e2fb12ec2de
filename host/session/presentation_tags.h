#pragma once
// Where the presentation stands at a moment: the song pair audible then and the step of the
// program that is running. The host attaches it to every refresh.
#include "host/display/refresh.h"
#include "platform/clock.h"

namespace host {

RefreshTags PresentationTagsAt(platform::Ticks t);

}  // namespace host
