#pragma once
// A graphics terminal's screen in pixels, as the program's bytes leave it: cursor moves, colours
// and erasing, sixel images drawn into the screen, kitty images placed over it. Anything else,
// or a malformed image, is an error.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/host/terminal/kitty_decoder.h"

namespace terminaltest {

class GraphicsScreen {
 public:
  GraphicsScreen(int cols, int rows, int cell_width, int cell_height);

  void Replay(std::string_view bytes);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // What the viewer sees at a pixel.
  uint32_t At(int x, int y) const;
  // Kitty images placed now.
  size_t Placements() const { return placed_.size(); }
  // Sixel images whose last band reached the last row, where a terminal may scroll.
  int ScrollingImages() const { return scrolling_images_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  struct Placed {
    int x, y;
    KittyImage image;
  };
  void Control(std::string_view params, char op);
  void Sixel(std::string_view body);
  void Kitty(std::string_view body);

  int cols_, rows_, cell_width_, cell_height_, width_, height_;
  std::vector<uint32_t> pixels_;  // the text plane with the sixel images drawn into it
  std::map<int, Placed> placed_;  // by image id
  KittyReader kitty_;
  int row_ = 0, col_ = 0;
  uint32_t background_ = 0;
  int scrolling_images_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace terminaltest
