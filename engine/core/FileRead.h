#pragma once

#include <cstddef>
#include <string>

namespace ash {

// Reads a whole regular file of at most `maxBytes` into `out`. Anything else (a folder, a device
// such as /dev/zero, a pipe that would block, a file over the cap or one that grows past it while
// being read) is refused with `error` filled, without reading more than `maxBytes` + 1 bytes.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& error);

}  // namespace ash
