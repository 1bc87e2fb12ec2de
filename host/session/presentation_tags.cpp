#include "host/session/presentation_tags.h"

#include "core/driver.h"
#include "music/kit_options.h"

namespace host {

RefreshTags PresentationTagsAt(platform::Ticks t) {
  const music::SongPair pair = music::PairAt(t);
  return {pair.position, pair.row, RunningStepName(), pair.loops};
}

}  // namespace host
