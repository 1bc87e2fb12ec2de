#pragma once
// Whether a recording can be written where it is asked for at all: checked before the room for
// it is, so that a folder that takes no files (a read-only disk, /proc) is said to be one
// rather than to be full.
#include "host/record/record_target.h"

namespace host {

// Throws RecordError naming the folder and the system's reason when the nearest folder that
// exists on the way to the target takes no new file.
void CheckWritable(const RecordTarget& target);

}  // namespace host
