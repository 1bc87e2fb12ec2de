#include "platform/vga.h"

namespace platform {

Vga::Vga() {
  dac_ = DefaultVgaPalette();
}

void Vga::SetMode(uint8_t mode) {
  mode_ = mode;
  if (mode == kMode13h) {
    memory_.fill(0);
    dac_ = DefaultVgaPalette();
  }
  write_component_ = read_component_ = 0;
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndexPort:
      write_index_ = value;
      write_component_ = 0;
      break;
    case kDacReadIndexPort:
      read_index_ = value;
      read_component_ = 0;
      break;
    case kDacDataPort:
      pending_[write_component_] = value & 0x3F;  // the DAC keeps 6 bits
      if (++write_component_ == 3) {
        dac_[write_index_] = {pending_[0], pending_[1], pending_[2]};
        ++write_index_;  // wraps 255 -> 0 as on the card
        write_component_ = 0;
      }
      break;
    default:
      break;
  }
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case kDacWriteIndexPort:
      return write_index_;
    case kDacDataPort: {
      const Rgb6& e = dac_[read_index_];
      const uint8_t v = read_component_ == 0 ? e.r : read_component_ == 1 ? e.g : e.b;
      if (++read_component_ == 3) {
        ++read_index_;
        read_component_ = 0;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}

}  // namespace platform
