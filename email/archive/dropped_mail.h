// The mail of a drop that came as data, not as a file: written as a new ".eml" file that only
// the user can read, for the import to take like any dropped file and remove afterwards.
#pragma once

#include <string>
#include <string_view>

namespace emailarchive {

// Writes the bytes as a new "OEM<random>.eml" in the folder (made when missing), mode 0600;
// the file's path, or empty for no bytes, bytes above the size limit or a write that failed
// (nothing is left then).
std::string WriteDroppedMail(const std::string& folder, std::string_view bytes);

}  // namespace emailarchive
