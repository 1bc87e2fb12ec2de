#pragma once
// The session's settings, made only here from the options: what every output shares (gentle,
// the start, the song and its sound, the pacing), and what the output chosen needs of the
// session, decided from what it is (a recording's virtual time and sound, the window at the
// display's rate). An output receives the session made from them and cannot change them.
#include "host/app/options.h"
#include "host/record/record_session.h"
#include "host/session/session.h"
#include "music/kit_options.h"

namespace host {

music::KitOptions KitOptionsFor(const Options& options);
// What every output honours; its kit is the song and the sound output asked for.
SessionSettings SessionSettingsFor(const Options& options);

// The window's session: with --vga-rate host the emulated display refreshes at the host
// display's `display_hz`, so that every refresh is shown once.
SessionSettings ForWindow(SessionSettings shared, VgaRate rate, int display_hz);

// A recording and the session that makes it: in virtual time, as fast as the host goes; the
// kit's sound mixed at the recording's rate and sent to `sound`, no sound output opened; no
// gentle stage for a sound file alone (it shows nothing). The start position begins the range
// instead (a run that replays there shows the same).
struct RecordingRun {
  RecordJob job;
  SessionSettings session;
};
RecordingRun ForRecording(RecordJob job, SessionSettings shared, music::SampleSink* sound);

// Records as main does: the session made for `job` from `shared`, and RunRecording on it.
int RecordPresentation(const RecordJob& job, const SessionSettings& shared, std::ostream& errors,
                       const BeforeRun& before_run = {});

}  // namespace host
