#include "host/app/session_settings.h"

#include "host/app/song_search_path.h"
#include "host/record/record_target.h"
#include "host/runner/program_runner.h"
#include "host/sound/open_sound_device.h"

namespace host {

music::KitOptions KitOptionsFor(const Options& o) {
  music::KitOptions kit;
  kit.sound = o.sound;
  kit.host_device = OpenHostSoundDevice;
  kit.song_path = o.song;
  kit.song_search_path = SongSearchPath();
  return kit;
}

SessionSettings SessionSettingsFor(const Options& o) {
  SessionSettings session;
  session.machine.frames_per_second = o.frames_per_second;
  if (o.heap_bytes != 0) session.machine.heap_bytes = o.heap_bytes;
  session.machine.console_prefix = "vilkuset: ";
  session.gentle = o.gentle;
  session.start = o.start;
  session.kit = KitOptionsFor(o);
  return session;
}

SessionSettings ForWindow(SessionSettings shared, VgaRate rate, int display_hz) {
  if (rate == VgaRate::kHost && display_hz > 0)
    shared.machine.ticks_per_refresh = (platform::kTicksPerSecond + display_hz / 2) / display_hz;
  return shared;
}

RecordingRun ForRecording(RecordJob job, SessionSettings session, music::SampleSink* sound) {
  if (session.start && !job.range.from) job.range.from = session.start;
  session.start.reset();
  session.gentle_from = job.range.from;  // the stage counts what the recording shows
  session.machine.virtual_time = true;
  session.machine.clock = {};  // the machine's own virtual clock, not one a host brings
  try {
    if (ParseRecordTarget(job.path).kind == RecordKind::kWav) session.gentle = false;
  } catch (const RecordError&) {
    // A path that names no recording: RunRecording says so.
  }
  music::KitOptions kit = session.kit.value_or(music::KitOptions{});
  kit.mix_rate = RecordSoundRate(job);
  kit.sound = music::SoundChoice::kNone;
  kit.host_device = {};
  kit.sample_sink = sound;
  session.kit = kit;
  return {std::move(job), std::move(session)};
}

int RecordPresentation(const RecordJob& job, const SessionSettings& shared, std::ostream& errors,
                       const BeforeRun& before_run) {
  RecordSound sound;
  const RecordingRun run = ForRecording(job, shared, &sound);
  ProgramRunner runner(run.session);
  return RunRecording(runner, run.job, sound, shared.kit.value_or(music::KitOptions{}), errors,
                      before_run);
}

}  // namespace host
