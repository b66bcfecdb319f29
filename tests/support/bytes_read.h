// The bytes this process has read through read calls so far (files, pipes and sockets, whether
// the data came from the disk or from memory), its own threads and those already ended alike.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

// -1 when the system does not tell.
inline std::int64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

}  // namespace testsupport
