#pragma once
// An indexed picture as a kitty graphics image: 24-bit RGB, zlib-compressed, base64 in chunks of
// 4096 characters, transmitted and placed at the cursor in one go. The image replaces any
// earlier one of the same id; the terminal is asked to send no replies.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct KittyPlacement {
  uint32_t image_id = 1;
  int x_offset = 0;  // pixels inside the cursor's cell
  int y_offset = 0;
};

class KittyEncoder {
 public:
  KittyEncoder();
  ~KittyEncoder();
  KittyEncoder(const KittyEncoder&) = delete;
  KittyEncoder& operator=(const KittyEncoder&) = delete;

  // `palette` as 0xRRGGBB. Appends the escape sequences to `out`.
  void Encode(const uint8_t* indices, int width, int height, const uint32_t (&palette)[256],
              const KittyPlacement& placement, std::string& out);

 private:
  z_stream zlib_{};
  bool zlib_ok_ = false;
  std::vector<uint8_t> row_, compressed_;
};

// What deletes the image of that id, with its data, from the terminal.
std::string KittyDelete(uint32_t image_id);

}  // namespace host
