#pragma once
// What one frame of each of the presentation's frame loops writes to video memory: what an
// unpaced frame costs in virtual time, at the video bus rate.
//
// Counting the bytes that changed from one frame to the next would not do: the flag builds its
// frame in the back buffer and copies the whole screen, most of it the same text as before.
#include <cstddef>
#include <string_view>

namespace host {

// The bytes a frame of the named step writes to video memory; 0 for steps without frames.
size_t FrameWritesOf(std::string_view step);

// The same for the step running now: the machine's frame_writes.
size_t RunningFrameWrites();

}  // namespace host
