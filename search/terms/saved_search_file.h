// Reading and writing saved search files as a whole. A file is read only up to the reader's
// limit; one that goes beyond it is reported as too large instead of being cut. A file is
// written atomically, so a failed save never leaves a half-written file.
#pragma once

#include "platform/win/file_read.h"

#include <string>
#include <string_view>

namespace search {

// Only a regular file is read: a folder or a named pipe under the name is refused (OpenFailed)
// with its kind in `problem`, and never waited on.
struct SavedSearchRead {
    enum Status { Ok, OpenFailed, ReadFailed, TooLarge };
    Status status = Ok;
    std::string data;  // the bytes of the file (status Ok)
    int error = 0;     // errno of a failed open or read
    win::ReadProblem problem = win::ReadProblem::None;
};

SavedSearchRead ReadSavedSearchFile(const std::string& path);

// Replaces (or creates) the file with the data; false with errno in *error.
bool WriteSavedSearchFile(const std::string& path, std::string_view data, int* error);

}  // namespace search
