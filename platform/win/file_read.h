// Reading a file the user named, safely: only a regular file is read. A folder, a named pipe, a
// device or a socket under the name is refused with its kind before anything is read from it,
// and opening it never waits (a named pipe without a writer would block an ordinary open for
// good). Every refusal comes back as a reason the caller can show or log with the file's name.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace win {

// Why a file could not be read.
enum class ReadProblem {
    None,
    Missing,     // no file or folder under the name (or a part of the path is missing)
    Folder,      // a folder, not a file
    NotAFile,    // a named pipe, a device or a socket
    TooLarge,    // larger than the reader's limit
    NoAccess,    // the user may not read it
    Unreadable,  // any other failure of the system; the errno value tells which
};

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// An open descriptor of a regular file for blocking reads (close-on-exec), or -1 with the
// problem and, for Missing, NoAccess and Unreadable, the errno value. Links are followed. The
// kind is looked at before the open and again on the open file, so a name swapped in between
// is refused as well; the open itself does not wait. The caller closes the descriptor.
int openRegularFile(const std::string& path, ReadProblem* problem, int* error = nullptr);

// The whole content of a regular file of at most `maxBytes`.
struct FileRead {
    std::string content;
    ReadProblem problem = ReadProblem::None;
    int error = 0;  // errno of Missing, NoAccess and Unreadable
    std::uint64_t size = 0;  // the file's size when it was too large

    bool ok() const { return problem == ReadProblem::None; }
};
FileRead readRegularFile(const std::string& path, std::uint64_t maxBytes = kNoSizeLimit);

// What a problem says, in English, for log lines and the reasons of the programs without
// windows: "is a folder, not a file", "does not exist", ... (empty for None).
std::string readProblemText(ReadProblem problem, int error = 0);
inline std::string readProblemText(const FileRead& read) { return readProblemText(read.problem, read.error); }

}  // namespace win
