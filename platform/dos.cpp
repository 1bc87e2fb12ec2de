#include "platform/dos.h"

#include <algorithm>
#include <new>

namespace platform {

uint8_t* Heap::Allocate(size_t bytes) {
  if (bytes > capacity_ - used_) return nullptr;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
  if (block == nullptr) return nullptr;
  used_ += bytes;
  blocks_.push_back(std::move(block));
  return blocks_.back().get();
}

void Heap::Release(uint8_t* block, size_t bytes) {
  const auto given = std::find_if(blocks_.begin(), blocks_.end(),
                                  [block](const auto& b) { return b.get() == block; });
  if (given == blocks_.end()) return;
  blocks_.erase(given);
  used_ -= bytes;
}

}  // namespace platform
