#include "song_render.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <set>
#include <stdexcept>

namespace song_test {

std::vector<std::uint8_t> ReadSong(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Rendering RenderWithXmp(const std::vector<std::uint8_t>& song, const RenderSettings& settings) {
  xmp_context ctx = xmp_create_context();
  std::vector<std::uint8_t> copy = song;
  if (xmp_load_module_from_memory(ctx, copy.data(), static_cast<long>(copy.size())) != 0) {
    xmp_free_context(ctx);
    throw std::runtime_error("libxmp does not load the song");
  }
  xmp_start_player(ctx, kRate, 0);
  xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
  xmp_set_player(ctx, XMP_PLAYER_MIX, settings.separation);
  if (settings.solo_channel >= 0) {
    for (int ch = 0; ch < 4; ++ch) xmp_channel_mute(ctx, ch, ch == settings.solo_channel ? 0 : 1);
  }
  Rendering r;
  constexpr int kMaxTicks = 20 * 60 * 50;  // far beyond any song we make
  int last_position = -1;
  for (int tick = 0; tick < kMaxTicks; ++tick) {
    if (xmp_play_frame(ctx) != 0) break;
    xmp_frame_info info;
    xmp_get_frame_info(ctx, &info);
    if (info.pos < last_position) break;  // wrapped round to the start
    last_position = info.pos;
    if (tick == 0) {
      r.first_speed = info.speed;
      r.first_tempo = info.bpm;
    }
    r.stamps.push_back({info.pos, info.row, r.frames.size() / 2});
    const auto* pcm = static_cast<const std::int16_t*>(info.buffer);
    r.frames.insert(r.frames.end(), pcm, pcm + info.buffer_size / 2);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return r;
}

Rendering RenderWithOpenmpt(const std::vector<std::uint8_t>& song, const RenderSettings& settings) {
  openmpt::module_ext mod(song);
  mod.set_repeat_count(0);
  mod.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, settings.separation);
  if (settings.solo_channel >= 0) {
    auto* interactive =
        static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
    for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
      interactive->set_channel_mute_status(ch, ch != settings.solo_channel);
    }
  }
  Rendering r;
  r.first_speed = mod.get_current_speed();
  r.first_tempo = static_cast<int>(mod.get_current_tempo());
  constexpr std::size_t kBlock = 64;  // 1.5 ms: fine enough to see every row
  std::vector<std::int16_t> block(2 * kBlock);
  for (;;) {
    const int position = mod.get_current_order(), row = mod.get_current_row();
    if (!r.stamps.empty() && position < r.stamps.back().position) break;  // past the end
    const std::size_t got = mod.read_interleaved_stereo(kRate, kBlock, block.data());
    if (got == 0) break;
    r.stamps.push_back({position, row, r.frames.size() / 2});
    r.frames.insert(r.frames.end(), block.begin(), block.begin() + 2 * static_cast<long>(got));
  }
  return r;
}

std::vector<int> PositionsVisited(const Rendering& r) {
  std::vector<int> out;
  for (const Stamp& s : r.stamps) {
    if (out.empty() || out.back() != s.position) out.push_back(s.position);
  }
  return out;
}

std::vector<int> RowsPlayed(const Rendering& r, int position) {
  std::set<int> rows;
  for (const Stamp& s : r.stamps) {
    if (s.position == position) rows.insert(s.row);
  }
  return {rows.begin(), rows.end()};
}

std::size_t FrameOfRow(const Rendering& r, int position, int row) {
  for (const Stamp& s : r.stamps) {
    if (s.position == position && s.row == row) return s.first_frame;
  }
  return r.frames.size() / 2;
}

Levels MeasureLevels(const Rendering& r, int positions) {
  std::vector<double> energy(static_cast<std::size_t>(positions), 0.0);
  std::vector<double> count(static_cast<std::size_t>(positions), 0.0);
  for (std::size_t i = 0; i < r.stamps.size(); ++i) {
    const Stamp& s = r.stamps[i];
    if (s.position < 0 || s.position >= positions) continue;
    const std::size_t end =
        i + 1 < r.stamps.size() ? r.stamps[i + 1].first_frame : r.frames.size() / 2;
    for (std::size_t f = 2 * s.first_frame; f < 2 * end; ++f) {
      const double v = r.frames[f] / 32768.0;
      energy[static_cast<std::size_t>(s.position)] += v * v;
      count[static_cast<std::size_t>(s.position)] += 1.0;
    }
  }
  Levels levels;
  for (std::size_t p = 0; p < energy.size(); ++p) {
    const double mean = count[p] > 0 ? energy[p] / count[p] : 0.0;
    levels.position_rms_db.push_back(mean > 0 ? 10.0 * std::log10(mean) : -200.0);
  }
  int peak = 0;
  for (std::int16_t v : r.frames) peak = std::max(peak, std::abs(static_cast<int>(v)));
  levels.peak_magnitude = peak;
  levels.peak_db = 20.0 * std::log10(std::max(peak, 1) / 32768.0);
  return levels;
}

}  // namespace song_test
