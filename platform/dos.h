#pragma once
// The little of DOS the program uses: a heap, the process exit and run-time errors.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Thrown to end the program with an exit code; the machine's runner catches it.
struct ProgramExit {
  int code;
};

// Thrown at the program's next hardware access once the machine is switched off.
struct SwitchedOff {};

// Where in the program's code a run-time error happened, as segment:offset.
struct CodePlace {
  uint16_t segment;
  uint16_t offset;
};

// The blocks a program has not given back go with the heap: a program switched off part way
// leaves nothing behind.
class Heap {
 public:
  explicit Heap(size_t capacity) : capacity_(capacity) {}
  // nullptr when fewer than `bytes` are free.
  uint8_t* Allocate(size_t bytes);
  void Release(uint8_t* block, size_t bytes);
  size_t Used() const { return used_; }

 private:
  size_t capacity_;
  size_t used_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

}  // namespace platform
