// Reading a file the user named, safely: only a regular file is read. A folder, a named pipe, a
// device or a socket under the name is refused with its kind before anything is read from it,
// and opening it never waits (a named pipe without a writer would block an ordinary open for
// good). A reader may also name the kind of file it expects: its largest size, and whether an
// empty file of that kind is refused. Every refusal comes back as a reason the caller can show or
// log with the file's name.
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
    Empty,       // holds no byte, where the kind of file read needs content
};

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// What a file of one kind may be: at most `maxBytes` large, and refused as Empty when it holds
// nothing and `emptyRefused` is set.
struct FileKind {
    std::uint64_t maxBytes = kNoSizeLimit;
    bool emptyRefused = false;
};

inline constexpr std::uint64_t kMebibyte = 1024 * 1024;

// The kinds of files the programs read whole, each bounded by what an office's file of the kind
// never exceeds, so that a wrong or damaged file is refused before it is read into memory.
// A form template of rur.form: an INI file of some dozen sections (the shipped ones hold 2 KB).
inline constexpr FileKind kFormTemplateFile{kMebibyte, true};
// A document template of rur.writer: an HTML page, its pictures included.
inline constexpr FileKind kDocumentTemplateFile{16 * kMebibyte, true};
// The data a form is filled from (the print data of rur.form): one record per printed sheet. The
// form keeps a value of each control for every record: 32 MiB (some 200,000 address records)
// open in a few seconds within about 160 MB.
inline constexpr FileKind kFormDataFile{32 * kMebibyte, true};
// A handheld database (".pdb"): the 78-byte header, a list of at most 65,535 record entries of 8
// bytes and 2 bytes of gap, then the application-info block, the sort-info block and the records,
// each at most 64 KiB as the handheld keeps them.
inline constexpr std::uint64_t kHandheldRecordsMax = 65535;
inline constexpr std::uint64_t kHandheldBlockMax = 64 * 1024;
inline constexpr std::uint64_t handheldDatabaseMaxBytes(std::uint64_t records)
{
    return 78 + 8 * records + 2 + (records + 2) * kHandheldBlockMax;
}
inline constexpr FileKind kHandheldDatabaseFile{handheldDatabaseMaxBytes(kHandheldRecordsMax), true};

// An open descriptor of a regular file for blocking reads (close-on-exec), or -1 with the
// problem and, for Missing, NoAccess and Unreadable, the errno value. Links are followed. The
// kind is looked at before the open and again on the open file, so a name swapped in between
// is refused as well; the open itself does not wait. The caller closes the descriptor.
int openRegularFile(const std::string& path, ReadProblem* problem, int* error = nullptr);

// The whole content of a regular file of at most `maxBytes`, or of the kind.
struct FileRead {
    std::string content;
    ReadProblem problem = ReadProblem::None;
    int error = 0;  // errno of Missing, NoAccess and Unreadable
    std::uint64_t size = 0;  // the file's size when it was too large
    std::uint64_t limit = 0;  // the size it may have at most, when it was too large

    bool ok() const { return problem == ReadProblem::None; }
};
FileRead readRegularFile(const std::string& path, std::uint64_t maxBytes = kNoSizeLimit);
FileRead readRegularFile(const std::string& path, const FileKind& kind);
// The whole content of a file opened by openRegularFile, read from its start, as above; the
// descriptor stays open (for a reader that looked at the file's head before).
FileRead readOpenFile(int fd, const FileKind& kind);

// What a problem says, in English, for log lines and the reasons of the programs without
// windows: "is a folder, not a file", "does not exist", ... (empty for None). A file too large
// is told with its size and the limit when the FileRead is at hand.
std::string readProblemText(ReadProblem problem, int error = 0);
std::string readProblemText(const FileRead& read);

}  // namespace win
