#include "host/record/outputs/wav_output.h"

#include "music/sample_sink.h"

namespace host {

WavOutput::WavOutput(const std::filesystem::path& path, bool replace,
                     std::optional<platform::Ticks> length)
    : replace_(replace),
      staged_(path),
      wav_(staged_.Temporary(), music::kMixRate, path, MayPassWavLimit(length, music::kMixRate)) {}

void WavOutput::Finish() {
  wav_.Finish();
  staged_.Commit(replace_);
}

}  // namespace host
