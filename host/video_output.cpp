#include "host/video_output.h"

#include "host/record_error.h"

namespace host {

VideoOutput::VideoOutput(const RecordTarget&, FrameSize, const std::string&) {
  throw RecordError("video recording is not ready yet");
}

}  // namespace host
