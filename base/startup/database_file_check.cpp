// The database file check of the start-up.
#include "base/startup/database_file_check.h"

#include "base/startup/odbc_entries.h"
#include "platform/win/files.h"

#include <filesystem>
#include <system_error>

namespace startup {

namespace {

// Decides at start-up which database file can be used and words the messages that go with the
// outcome. Existence is tested first; a missing file leads to the default database by way of the
// caller's ask function, and only a file found at once is tested for exclusive use. The outcome
// and the path it concerns are returned together, so the caller can pass that path to the matching
// text.
constexpr int kYes = 6;

bool fileExists(const std::string& path)
{
    // With an error code the call does not throw; a path that cannot be examined yields false and
    // counts as missing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

DatabaseFileCheck checkDatabaseFile(const std::string& databaseFile,
                                    const std::string& programDirectory, const AskFunction& ask)
{
    if (!fileExists(databaseFile)) {
        const std::string defaultFile = defaultAddressDatabase(programDirectory);
        // There is nothing left to offer when the default itself is missing, so no question is
        // asked. The paths are compared as plain text.
        if (databaseFile == defaultFile)
            return {DatabaseFileOutcome::Missing, databaseFile};
        if (ask(missingDatabaseQuestion(databaseFile)) != kYes)
            return {DatabaseFileOutcome::Declined, databaseFile};
        // The user accepted the default, so the path returned is now the default's and a message
        // names the file that is really lacking.
        if (!fileExists(defaultFile))
            return {DatabaseFileOutcome::Missing, defaultFile};
        // This outcome says only that the default exists; the exclusive opening below is not tried
        // on it.
        return {DatabaseFileOutcome::SwitchedToDefault, defaultFile};
    }
    if (!win::canOpenExclusively(databaseFile))
        return {DatabaseFileOutcome::InUse, databaseFile};
    return {DatabaseFileOutcome::Usable, databaseFile};
}

std::string missingDatabaseQuestion(const std::string& path)
{
    return "Cannot find the rur.rorov database file:\r\n" + path +
           "\r\n\nDo you want to use the default database instead?\r\n"
           "If the problem may be caused by a missing network connection, select 'No', fix the "
           "network problem and restart rur.rorov.";
}

std::string missingDatabaseText(const std::string& path)
{
    return "The rur.rorov database file '" + path +
           "' is missing.\r\n\nRestore the file or reinstall rur.rorov. Reinstalling will result "
           "in a valid but empty database.\r\n\nrur.rorov cannot continue.";
}

std::string databaseInUseText(const std::string& path)
{
    return "The rur.rorov database file '" + path +
           "' is already in use by another user.\r\nOnly one user can access the database at a "
           "time!\r\nrur.rorov cannot continue.";
}

}  // namespace startup
