// Numbering and writing the copies of the secondary journal.
#include "upload/secondary_journal.h"

#include "upload/journal_name.h"

#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace upload {

SecondaryJournal::SecondaryJournal(std::string directory, LogFunction log)
    : directory_(std::move(directory)), log_(std::move(log))
{
    while (directory_.size() > 1 && directory_.back() == '/')
        directory_.pop_back();
}

bool SecondaryJournal::InitializeTempFileName(const std::string& prefix)
{
    unsigned long long number = 1;
    const std::vector<std::string> names = win::listMatchingFiles(directory_, prefix + "*.tmp");
    for (const std::string& name : names) {
        const std::string base = name.substr(0, name.rfind('.'));
        number = std::max(number, leadingHexNumber(std::string_view(base).substr(prefix.size())));
    }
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
    const std::string path = win::formatMessage("%1!s!/%2!s!%3!05X!.TMP", {directory_, "SQL", number_});
    ++number_;
    int error = 0;
    if (win::writeFileAtomically(path, statement, &error))
        return true;
    if (log_) {
        const bool writeFailed = error == ENOSPC || error == EIO || error == EDQUOT || error == EFBIG;
        log_(writeFailed ? "Sync::SynchronizeFile - WriteFile failed"
                         : "Sync::SynchronizeFile - CreateFile failed for seconary sync file",
             1);
    }
    return false;
}

}  // namespace upload
