#pragma once
// Opening a file that must be a regular one, for reading or writing. The open never waits
// (for the other end of a FIFO, for the carrier of a terminal line) and never makes a terminal
// the controlling one; then what was opened is checked, not the name, so a FIFO or a device
// swapped in under the name after any earlier look at it is refused all the same.
#include <sys/types.h>

#include <string>

namespace batchrect::textio {

// The descriptor (close-on-exec, blocking again) of the regular file opened with these flags
// and mode; -1 when it cannot be opened or is not a regular file. errno is ENOENT only when
// there is no such file, EINVAL when what was opened is not a regular file.
int open_regular_file(const std::string& name, int flags, mode_t mode = 0);

}  // namespace batchrect::textio
