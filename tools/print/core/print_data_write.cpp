// Emptying and filling the print-data file.
#include "tools/print/core/print_data_write.h"

#include "platform/win/files.h"
#include "platform/win/left_temporaries.h"

#include <cerrno>

namespace printcore {

bool EmptyPrintDataFile(const std::string& path, int* error)
{
    // Replaced, never cut in place: in a shared installation the file another account printed
    // last is rewritable only so, and the empty file gets the installation's mode.
    return win::writeFileAtomically(path, {}, error);
}

namespace {

// A large file takes seconds to write; between two parts its progress window is kept going.
constexpr std::size_t kPartBytes = 1024 * 1024;

// The text through the shared writer's temporary file, part by part; false with errno in *error
// (ECANCELED when `cancelled` answered true between two parts, the temporary file then gone).
bool WriteInParts(const std::string& path, std::string_view text, const std::function<bool()>& cancelled, int* error)
{
    win::AtomicFileWriter file;
    if (!file.open(path, error))
        return false;
    for (std::size_t at = 0; at < text.size(); at += kPartBytes) {
        if (at > 0 && cancelled()) {
            file.abandon();
            *error = ECANCELED;
            return false;
        }
        if (!file.write(text.substr(at, kPartBytes), error))
            return false;
    }
    return file.commit(error);
}

}  // namespace

bool WritePrintDataFile(const std::string& path, std::string_view text, const WholeFileWriter& write, int* error,
                        const std::function<bool()>& cancelled)
{
    // What print-data writers killed while they wrote left in the folder goes; a writer still
    // writing (another account's print) keeps its file.
    win::removeUnheldTemporaries(win::parentDirectory(path));
    int failure = 0;
    const bool written = write                ? write(path, text, &failure)
                         : cancelled         ? WriteInParts(path, text, cancelled, &failure)
                                             : win::writeFileAtomically(path, text, &failure);
    if (written)
        return true;
    if (error)
        *error = failure ? failure : EIO;
    // The temporary file is gone; a writer that wrote in place leaves nothing behind either.
    if (win::fileSize(path).value_or(0) != 0)
        EmptyPrintDataFile(path, nullptr);
    return false;
}

}  // namespace printcore
