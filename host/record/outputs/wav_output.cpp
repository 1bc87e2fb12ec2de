#include "host/record/outputs/wav_output.h"

namespace host {

WavOutput::WavOutput(const std::filesystem::path& path, bool replace, int rate,
                     std::optional<platform::Ticks> length)
    : replace_(replace),
      staged_(path),
      wav_(staged_.Temporary(), rate, path, MayPassWavLimit(length, rate)) {}

void WavOutput::Finish() {
  wav_.Finish();
  staged_.Commit(replace_);
}

}  // namespace host
