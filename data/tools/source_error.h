// A fault found in a source file of the shipped databases, with the place it was found, so the
// build can point the author at the line to fix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbsource {

struct SourceError {
    std::string file;
    int line = 0;  // 1-based; 0 when the fault concerns the whole file
    std::string text;

    // "file:line: text", the form editors and build logs link to.
    std::string toString() const;
};

using SourceErrors = std::vector<SourceError>;

// Reads a whole file; false (with an error naming the file) when it cannot be read.
bool readTextFile(const std::string& path, std::string& content, SourceErrors& errors);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

}  // namespace dbsource
