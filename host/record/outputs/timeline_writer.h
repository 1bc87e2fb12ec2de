#pragma once
// timeline.csv: one line per written refresh, telling when it was shown and where the song and
// the program stood then.
#include <filesystem>

#include "host/display/refresh.h"
#include "host/record/outputs/output_file.h"

namespace host {

class TimelineWriter {
 public:
  explicit TimelineWriter(std::filesystem::path path);
  void Add(const Refresh& refresh);
  void Finish() { file_.Close(); }

 private:
  OutputFile file_;
};

}  // namespace host
