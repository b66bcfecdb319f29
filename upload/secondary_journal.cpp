// Numbering and writing the copies of the secondary journal.
#include "upload/secondary_journal.h"

#include "base/journal/journal_names.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace upload {

// Writes statements as numbered files into one folder, with number_ as the state that moves on.
// InitializeTempFileName should run before the first write when the folder may hold earlier
// copies, because the counter otherwise starts at 1.
SecondaryJournal::SecondaryJournal(std::string directory, LogFunction log)
    : directory_(std::move(directory)), log_(std::move(log))
{
    // The size test keeps a lone "/" intact.
    while (directory_.size() > 1 && directory_.back() == '/')
        directory_.pop_back();
}

bool SecondaryJournal::InitializeTempFileName(const std::string& prefix)
{
    unsigned long long number = 1;
    const std::vector<std::string> names = win::listMatchingFiles(directory_, prefix + "*.tmp");
    for (const std::string& name : names)
        number = std::max<unsigned long long>(number, journal::counterValueOfName(name, prefix).value_or(0));
    // With 1F as the highest number the next is 20 hex; a single name that reads as 0 gives 2, as
    // the count starts at 1.
    if (!names.empty())
        ++number;
    constexpr unsigned long long largest = std::numeric_limits<std::uint32_t>::max();
    number_ = static_cast<std::uint32_t>(std::min(number, largest));
    if (log_)
        log_(win::formatMessage("Sync::InitializeTempFileName - nTempFileNo = %1!05X!", {number_}), 4);
    return true;
}

bool SecondaryJournal::write(std::string_view statement)
{
    const std::string path = directory_ + '/' + journal::journalFileName(journal::kJournalPrefix, number_);
    ++number_;
    int error = 0;
    if (win::writeFileAtomically(path, statement, &error))
        return true;
    if (log_) {
        // These codes mean the data could not be stored; other errors are logged as a failure to
        // create the file.
        const bool writeFailed = error == ENOSPC || error == EIO || error == EDQUOT || error == EFBIG;
        log_(writeFailed ? "Sync::SynchronizeFile - WriteFile failed"
                         : "Sync::SynchronizeFile - CreateFile failed for seconary sync file",
             1);
    }
    return false;
}

}  // namespace upload
