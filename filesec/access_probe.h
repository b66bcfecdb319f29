// The effective access rights of the calling process on one file or folder, found with the
// kernel's own access checks (faccessat with AT_EACCESS, which also honours ACLs) and stated as
// an access mask of the bits in filesec/access_bits.h.
#pragma once

#include <cstdint>
#include <string>

namespace filesec {

struct AccessProbe {
    bool probed = false;       // false: the rights could not be found out (see error)
    std::uint32_t mask = 0;    // 0 with probed: no rights at all
    bool isDirectory = false;
    int error = 0;             // errno when not probed
};

// The rights on `path`. DELETE is granted when the folder holding it may be written and
// searched and, for a folder with the sticky bit, only to the owner of the file or folder (or
// the superuser); WRITE_DAC and WRITE_OWNER to the owner (or the superuser). Generic bits and
// MAXIMUM_ALLOWED are never set. A path whose folder may not be searched has no rights (probed,
// mask 0); a missing path or any other failure is not probed.
AccessProbe probeAccess(const std::string& path);

// The folder that holds `path`: everything before its last '/', "/" for "/x"; empty when the
// path has no '/' at all.
std::string parentOf(const std::string& path);

}  // namespace filesec
