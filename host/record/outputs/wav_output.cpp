#include "host/record/outputs/wav_output.h"

#include "music/sample_sink.h"

namespace host {

WavOutput::WavOutput(const std::filesystem::path& path)
    : staged_(path), wav_(staged_.Temporary(), music::kMixRate) {}

void WavOutput::Finish() {
  wav_.Finish();
  staged_.Commit();
}

}  // namespace host
