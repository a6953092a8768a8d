#pragma once
// Whether two file names of a task name one file: the same existing file (device and
// inode, so hard links and symbolic links count), or the same path once made absolute
// and normalised (for files that do not exist yet).
#include <string>
#include <string_view>

namespace batchrect {

// The absolute, normalised path a name resolves to: symbolic links of its folder
// followed, "." and ".." and doubled slashes removed.
std::string resolved_path(std::string_view name);

bool same_file(std::string_view a, std::string_view b);

// Whether the open descriptor (standard output 1, standard error 2) writes into the file of
// this name: both one regular file, by device and inode. A terminal, a pipe or /dev/null
// never is a file of the task's.
bool stream_writes_into(int fd, std::string_view name);

}  // namespace batchrect
