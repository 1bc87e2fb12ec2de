#include "music/xmp_song.h"

#include <xmp.h>

#include "music/kit_error.h"

namespace music {

XmpSong::XmpSong(const std::vector<uint8_t>& file) : context_(xmp_create_context()) {
  if (context_ == nullptr) throw KitError{kOutOfMemory};
  const int result =
      xmp_load_module_from_memory(context_, file.data(), static_cast<long>(file.size()));
  if (result != 0) {
    xmp_free_context(context_);
    throw KitError{result == -XMP_ERROR_SYSTEM ? kOutOfMemory : kInvalidModuleFile};
  }
  loaded_ = true;
}

XmpSong::~XmpSong() {
  if (started_) xmp_end_player(context_);
  if (loaded_) xmp_release_module(context_);
  xmp_free_context(context_);
}

int XmpSong::Channels() const {
  xmp_module_info info;
  xmp_get_module_info(context_, &info);
  return info.mod->chn;
}

void XmpSong::Start(int rate) {
  if (xmp_start_player(context_, rate, 0) != 0) throw KitError{kOutOfMemory};
  started_ = true;
  // Only taken after the start: ProTracker's rules, softer panning.
  xmp_set_player(context_, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
  xmp_set_player(context_, XMP_PLAYER_MIX, kStereoSeparation);
}

Tick XmpSong::PlayTick() {
  xmp_play_frame(context_);  // at the end it goes on by itself, which is what we want
  xmp_frame_info info;
  xmp_get_frame_info(context_, &info);
  return Tick{{static_cast<uint16_t>(info.pos), static_cast<uint16_t>(info.row), info.loop_count},
              static_cast<const int16_t*>(info.buffer),
              static_cast<size_t>(info.buffer_size) / (2 * sizeof(int16_t))};
}

}  // namespace music
