// Reading the header line of a CSV file for the import dialog: its column names, with the
// fallback between ";" and "," when the current separator finds a single column.
#pragma once

#include "platform/win/file_read.h"

#include <string>
#include <vector>

namespace csvimport {

struct HeaderRead {
    enum class Status { Ok, NoPath, OpenError, Empty };
    Status status = Status::NoPath;
    std::vector<std::string> fields;  // as split, blanks included
    std::string separator;            // the separator that split it
    bool separatorChanged = false;
    bool wasWindows1252 = false;
    std::size_t emptyNames = 0;       // fields without a name once trimmed
    win::FileRead fileProblem;        // why the file could not be read (OpenError); no content
};

// Splits the first line with the separator (a separator at its end names no column); when that
// gives one field, with the other of ";"
// and ",", which is taken when it gives more.
HeaderRead SplitHeader(const std::string& text, const std::string& separator);

// The most of the first line that is read: its first 9,998 characters in the widest UTF-8.
inline constexpr std::size_t kHeaderBytes = 9998 * 4;

// Reads the first line of the file (only a regular one: a folder or a named pipe is refused,
// not waited on; the rest of the file is not read) and splits it. A longer line is cut.
HeaderRead ReadHeader(const std::string& path, const std::string& separator);

}  // namespace csvimport
