#include "platform/dos.h"

#include <new>

namespace platform {

uint8_t* Heap::Allocate(size_t bytes) {
  if (bytes > capacity_ - used_) return nullptr;
  auto* block = new (std::nothrow) uint8_t[bytes];
  if (block != nullptr) used_ += bytes;
  return block;
}

void Heap::Release(uint8_t* block, size_t bytes) {
  if (block == nullptr) return;
  delete[] block;
  used_ -= bytes;
}

}  // namespace platform
