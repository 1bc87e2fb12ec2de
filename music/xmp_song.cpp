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
  // libxmp ends the order list at its first entry past the patterns; a list that ends before
  // its first position has nothing to play, and a player asked for it would wait for ever.
  xmp_module_info info;
  xmp_get_module_info(context_, &info);
  if (info.mod->len <= 0 || info.num_sequences <= 0 || info.seq_data[0].duration <= 0) {
    xmp_release_module(context_);  // no destructor runs for a constructor that throws
    xmp_free_context(context_);
    throw KitError{kInvalidModuleFile};
  }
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
  silence_.assign(2 * static_cast<size_t>(rate / kSilentTicksPerSecond), 0);
  // Only taken after the start: ProTracker's rules, softer panning.
  xmp_set_player(context_, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
  xmp_set_player(context_, XMP_PLAYER_MIX, kStereoSeparation);
}

Tick XmpSong::PlayTick() {
  xmp_play_frame(context_);  // at the end it goes on by itself, which is what we want
  xmp_frame_info info;
  xmp_get_frame_info(context_, &info);
  const SongPair pair{static_cast<uint16_t>(info.pos), static_cast<uint16_t>(info.row),
                      info.loop_count};
  const size_t frames = static_cast<size_t>(info.buffer_size) / (2 * sizeof(int16_t));
  // Every tick takes time: one that libxmp leaves empty is a tick of silence, so that nothing
  // reading the song waits on it for ever.
  if (frames == 0) return Tick{pair, silence_.data(), silence_.size() / 2};
  return Tick{pair, static_cast<const int16_t*>(info.buffer), frames};
}

SongSheet XmpSong::Sheet() const {
  xmp_module_info info;
  xmp_get_module_info(context_, &info);
  const xmp_module& mod = *info.mod;
  SongSheet sheet;
  sheet.channels = mod.chn;
  sheet.orders.assign(mod.xxo, mod.xxo + mod.len);
  sheet.patterns.resize(static_cast<size_t>(mod.pat));
  for (int p = 0; p < mod.pat; ++p) {
    SongSheet::Pattern& pattern = sheet.patterns[static_cast<size_t>(p)];
    pattern.rows = mod.xxp[p]->rows;
    pattern.cells.resize(static_cast<size_t>(pattern.rows * mod.chn));
    for (int c = 0; c < mod.chn; ++c) {
      const xmp_track& track = *mod.xxt[mod.xxp[p]->index[c]];
      for (int r = 0; r < pattern.rows && r < track.rows; ++r) {
        const xmp_event& e = track.event[r];
        pattern.cells[static_cast<size_t>(r * mod.chn + c)] = {e.note, e.ins, e.fxt, e.fxp};
      }
    }
  }
  return sheet;
}

ChannelLevels XmpSong::Levels() const {
  xmp_frame_info info;
  xmp_get_frame_info(context_, &info);
  ChannelLevels levels{};
  for (size_t c = 0; c < levels.size(); ++c) levels[c] = info.channel_info[c].volume;
  return levels;
}

}  // namespace music
