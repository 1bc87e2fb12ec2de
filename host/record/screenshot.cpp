#include "host/record/screenshot.h"

#include <iostream>

#include "host/record/outputs/output_file.h"
#include "host/record/outputs/png_frame_writer.h"
#include "host/record/record_error.h"
#include "host/viewer/screenshot_name.h"

namespace host {

std::string ScreenshotName(const Frame& frame) {
  return ScreenshotName(frame.tags.position, frame.tags.row, frame.number);
}

std::filesystem::path WriteScreenshot(const Frame& frame, const std::filesystem::path& folder) {
  const std::vector<uint8_t> bytes = EncodeRefreshPng(frame.pixels.data(), frame.dac);
  const std::string name = ScreenshotName(frame);
  std::filesystem::path path = folder / (name + ".png");
  std::error_code error;
  for (int n = 2; std::filesystem::exists(path, error) || error; ++n) {
    if (error) throw RecordError("cannot look into " + folder.string() + ": " + error.message());
    path = folder / (name + "-" + std::to_string(n) + ".png");
  }
  // Staged, so that no half-written picture is left under the name.
  StagedPath staged(path);
  OutputFile file(staged.Temporary());
  file.Write(bytes.data(), bytes.size());
  file.Close();
  staged.Commit(false);
  return path;
}

std::string TakeScreenshot(const Frame& frame) {
  try {
    return "wrote " + WriteScreenshot(frame, ".").filename().string();
  } catch (const RecordError& e) {
    std::cerr << "vilkuset: no screenshot: " << e.what() << "\n";
    return "no screenshot: " + std::string(e.what());
  }
}

}  // namespace host
