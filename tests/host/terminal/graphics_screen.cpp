#include "tests/host/terminal/graphics_screen.h"

#include <algorithm>

#include "tests/host/terminal/sixel_decoder.h"

namespace terminaltest {

GraphicsScreen::GraphicsScreen(int cols, int rows, int cell_width, int cell_height)
    : cols_(cols),
      rows_(rows),
      cell_width_(cell_width),
      cell_height_(cell_height),
      width_(cols * cell_width),
      height_(rows * cell_height),
      pixels_(static_cast<size_t>(width_) * height_, 0x123456) {}  // not black: erasing shows

uint32_t GraphicsScreen::At(int x, int y) const {
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    const Placed& p = it->second;
    if (x >= p.x && x < p.x + p.image.width && y >= p.y && y < p.y + p.image.height)
      return p.image.rgb[static_cast<size_t>(y - p.y) * p.image.width + (x - p.x)];
  }
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void GraphicsScreen::Replay(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      errors_.push_back("text on a graphics screen at byte " + std::to_string(i));
      return;
    }
    const char kind = bytes[i + 1];
    if (kind == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
        ++end;
      if (end >= bytes.size()) {
        errors_.push_back("a control sequence cut short");
        return;
      }
      Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else if (kind == 'P' || kind == '_') {
      const size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) {
        errors_.push_back("a string without its terminator");
        return;
      }
      const std::string_view body = bytes.substr(i + 2, end - i - 2);
      if (kind == 'P') Sixel(body);
      if (kind == '_') Kitty(body);
      i = end + 2;
    } else {
      errors_.push_back(std::string("an escape of kind '") + kind + "'");
      return;
    }
  }
}

void GraphicsScreen::Control(std::string_view text, char op) {
  std::vector<int> p{0};
  for (const char c : text) {
    if (c == ';')
      p.push_back(0);
    else
      p.back() = p.back() * 10 + (c - '0');
  }
  if (op == 'H') {
    row_ = std::max(1, p.at(0)) - 1;
    col_ = std::max(1, p.size() > 1 ? p[1] : 1) - 1;
    if (row_ >= rows_ || col_ >= cols_) errors_.push_back("the cursor moved off the screen");
  } else if (op == 'J' && p.at(0) == 2) {
    std::fill(pixels_.begin(), pixels_.end(), background_);
  } else if (op == 'm') {
    for (size_t k = 0; k < p.size(); ++k) {
      if (p[k] == 0) {
        background_ = 0;
      } else if (p[k] == 48 && k + 4 < p.size() && p[k + 1] == 2) {
        background_ = static_cast<uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
        k += 4;
      } else {
        errors_.push_back("an unexpected colour " + std::to_string(p[k]));
      }
    }
  } else {
    errors_.push_back(std::string("an unexpected control '") + op + "'");
  }
}

void GraphicsScreen::Sixel(std::string_view body) {
  const SixelImage image = DecodeSixel(body);
  if (!image.error.empty()) {
    errors_.push_back("sixel: " + image.error);
    return;
  }
  if (image.width > image.declared_width || image.height > image.declared_height)
    errors_.push_back("sixel: pixels outside the declared size");
  if (image.pan != image.pad) errors_.push_back("sixel: pixels that are not square");
  const int left = col_ * cell_width_, top = row_ * cell_height_;
  const int bands = (image.declared_height + 5) / 6;
  if (top + bands * 6 > (rows_ - 1) * cell_height_) ++scrolling_images_;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const size_t at = static_cast<size_t>(y) * image.width + x;
      if (left + x >= width_ || top + y >= height_) {
        errors_.push_back("sixel: pixels off the screen");
        return;
      }
      uint32_t& pixel = pixels_[static_cast<size_t>(top + y) * width_ + left + x];
      if (image.set[at])
        pixel = image.rgb[at];
      else if (!image.keeps_unset)
        pixel = background_;
    }
  }
}

void GraphicsScreen::Kitty(std::string_view body) {
  if (body.empty() || body[0] != 'G') {
    errors_.push_back("an APC string that is not kitty graphics");
    return;
  }
  std::optional<KittyCommand> command = kitty_.Feed(body.substr(1));
  if (!command) return;
  if (!command->error.empty()) errors_.push_back("kitty: " + command->error);
  if (command->keys['q'] != "2") errors_.push_back("kitty: a command that may be answered");
  const std::string action = command->keys.count('a') ? command->keys['a'] : "t";
  const int id = command->Int('i');
  if (action == "d") {
    if (command->keys['d'] != "I") errors_.push_back("kitty: a deletion not by id");
    placed_.erase(id);
  } else if (action == "T") {
    if (command->keys['C'] != "1") errors_.push_back("kitty: a placement that moves the cursor");
    KittyImage image = DecodeKittyImage(*command);
    if (!image.error.empty()) {
      errors_.push_back("kitty: " + image.error);
      return;
    }
    const int x_offset = command->Int('X'), y_offset = command->Int('Y');
    if (x_offset >= cell_width_ || y_offset >= cell_height_)
      errors_.push_back("kitty: an offset outside the cell");
    placed_.erase(id);  // transmitting an id again replaces that image and its placement
    placed_[id] = {col_ * cell_width_ + x_offset, row_ * cell_height_ + y_offset, std::move(image)};
  } else {
    errors_.push_back("kitty: an unexpected action " + action);
  }
}

}  // namespace terminaltest
