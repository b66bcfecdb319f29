// The user's sentence for a file that could not be read (platform/win/file_read.h): the UI
// texts "file_missing", "file_folder", ... looked up by the caller's lookup.
#pragma once

#include "platform/win/file_read.h"

#include <cstdint>
#include <functional>
#include <string>

namespace apptext {

// The sentence for the problem; `limitBytes` is the reader's limit, named for a file too large.
// Empty for no problem.
std::string FileProblemText(win::ReadProblem problem, int error, std::uint64_t limitBytes,
                            const std::function<std::string(const std::string&)>& uiText);

}  // namespace apptext
