#include "host/record/outputs/wav_output.h"

namespace host {

WavOutput::WavOutput(const std::filesystem::path& path, int rate)
    : staged_(path), wav_(staged_.Temporary(), rate) {}

void WavOutput::Finish() {
  wav_.Finish();
  staged_.Commit();
}

}  // namespace host
