// The files a working installation of rur.rorov needs in its program directory, and the
// optional ones without which some functions fail, with the messages that name them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace startup {

// Checked in this order; a missing one stops the start. Relative to the program directory.
const std::vector<std::string>& requiredFiles();
// Checked in this order; each missing one is reported and the start goes on.
const std::vector<std::string>& optionalFiles();

// The first of the files that does not exist below programDirectory (which ends in '/').
std::optional<std::string> firstMissingFile(const std::string& programDirectory,
                                            const std::vector<std::string>& files);

// The message listing the required files, one a line.
std::string requiredFilesMissingText();
std::string optionalFilesMissingText();

}  // namespace startup
