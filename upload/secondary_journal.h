// The secondary journal: an optional copy of every replayed statement, one file each, in the
// folder "Sync" beside the server database file, numbered on from the highest file found there.
#pragma once

#include "upload/sync_texts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace upload {

class SecondaryJournal {
public:
    // The folder the copies go to (created by the caller) and the log.
    SecondaryJournal(std::string directory, LogFunction log);

    // Sets the next number from the files of the folder named prefix + "*.tmp" (any case): 1 for
    // none, else one more than the highest hex number read after the prefix (a name with no
    // digits there reads as 0, and the count never starts below 1). Logs the number; true.
    bool InitializeTempFileName(const std::string& prefix);

    // Writes the statement into the next file "SQL%05X.TMP" (written whole, never half) and
    // counts the number on, whether or not the write succeeds. False when it failed (logged).
    bool write(std::string_view statement);

    std::uint32_t nextNumber() const { return number_; }
    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    LogFunction log_;
    std::uint32_t number_ = 1;
};

}  // namespace upload
