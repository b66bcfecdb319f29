// The stored form of an embedded history attachment: the file's bytes as one zlib stream
// (level 9), written as two upper-case hexadecimal digits per byte. Compression reads the file
// in pieces; restoring inflates the hexadecimal text piece by piece into a file below a folder,
// through a temporary file that replaces the target only when the stream ended well, so a
// failure never leaves a partly written target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace historycore {

// The zlib code names the log lines use ("Z_DATA_ERROR", ...; "unknown error" for others).
std::string ZlibCodeName(int code);

struct CompressedFile {
    enum Outcome {
        Ok,
        OpenFailed,   // the file cannot be opened for reading
        ReadFailed,   // reading stopped before the end
        ZlibFailed,   // zlib refused (zlibCode says how)
    };
    Outcome outcome = Ok;
    int zlibCode = 0;
    std::uint64_t size = 0;  // bytes read from the file
    std::string hex;         // the stored text
};

// Compresses the whole file at path (level 9) into the stored text.
CompressedFile CompressFileToHex(const std::string& path);
// The stored text of bytes held in memory.
std::string CompressBytesToHex(std::string_view bytes);

struct RestoredFile {
    enum Outcome {
        Ok,
        CreateFailed,  // the temporary file or the target cannot be written
        Damaged,       // the stream is damaged or ends early (zlibCode: Z_DATA_ERROR, ...)
        MemoryShort,   // zlib had no memory (Z_MEM_ERROR)
    };
    Outcome outcome = Ok;
    int zlibCode = 0;
    std::uint64_t size = 0;  // bytes written into the target
};

// Where a restored file goes, and what a file it replaces passes on.
enum class RestoreTarget {
    // The program's own folder: the file gets the mode of a new file of the folder.
    OwnFolder,
    // A file the user chose (save as): a file replaced there keeps its mode and, where this
    // account may give them, its owner and group, as an export's target does.
    ChosenFile,
};

// Inflates the stored text into folder + "/" + baseName. The base name must be safe (see
// attachment_files.h); the file is never executable, and replaces an existing file of that name
// only when complete. Hexadecimal digits are read as HexToBytes reads them (other characters
// count as 0).
RestoredFile InflateHexToFolder(std::string_view hex, const std::string& folder, const std::string& baseName,
                                RestoreTarget target = RestoreTarget::OwnFolder);

// The bytes of a stored text, for callers that need them in memory; false when damaged.
bool InflateHexToString(std::string_view hex, std::string& bytes);

}  // namespace historycore
