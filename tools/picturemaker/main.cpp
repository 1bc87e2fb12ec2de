// picturemaker: draws the seven pictures and writes them as indexed PNG files, each with the
// palette the presentation shows it in. Usage: picturemaker OUTPUT_DIRECTORY
// With --icon SIZE FILE it draws the program's icon instead, SIZE pixels square.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "pictures/indexed_png.h"
#include "tools/picturemaker/drawings.h"
#include "tools/picturemaker/icon.h"
#include "tools/picturemaker/preview_palettes.h"

namespace {

bool Write(const std::string& directory, const char* name, const picturemaker::Canvas& canvas,
           const picturemaker::PreviewPalette& palette) {
  pictures::IndexedImage image{picturemaker::kWidth, picturemaker::kHeight, canvas.pixels, palette};
  const std::string error = pictures::WriteIndexedPng(directory + "/" + name + ".png", image);
  if (!error.empty()) std::fprintf(stderr, "picturemaker: %s\n", error.c_str());
  return error.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    const std::string error = picturemaker::WriteIcon(std::atoi(argv[2]), argv[3]);
    if (!error.empty()) std::fprintf(stderr, "picturemaker: %s\n", error.c_str());
    return error.empty() ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: picturemaker OUTPUT_DIRECTORY | --icon SIZE FILE\n");
    return 2;
  }
  using namespace picturemaker;
  const std::string out = argv[1];
  try {
    const bool ok = Write(out, "CreditsPicture", DrawCredits(), CreditsPreview()) &&
                    Write(out, "NoiseTextPicture", DrawNoiseText(), NoisePreview()) &&
                    Write(out, "OutlineWordPicture", DrawOutlineWord(), OutlineWordPreview()) &&
                    Write(out, "FlagTextPicture", DrawFlagText(), FlagScenePreview()) &&
                    Write(out, "WalkFrameA", DrawWalkFrame(0), FlagScenePreview()) &&
                    Write(out, "WalkFrameB", DrawWalkFrame(1), FlagScenePreview()) &&
                    Write(out, "ClosingPicture", DrawClosing(), ClosingPreview());
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picturemaker: %s\n", e.what());
    return 1;
  }
}
