// The server data source, the local file it must not equal, the client id, the waiting journal
// files and the state.
#include "syncctl/server_settings.h"

#include "base/journal/batch_record.h"
#include "base/journal/upload_start.h"
#include "base/startup/installation_settings.h"
#include "base/startup/odbc_entries.h"
#include "platform/win/date_display.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <charconv>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace syncctl {

namespace {

// Works on settings kept in the registry and on journal files kept on disk, holding nothing
// between calls. Text that is absent or malformed is turned into an empty optional, an empty
// string or 0, which callers test instead of catching errors. Listing journal files records the
// identity of what was found; that list then feeds both the count per account and the deletion,
// which compares the identity again before it unlinks. Listing and deletion take the modification
// time through the helper here, so both compare the same nanosecond number.
std::int64_t modifiedNs(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::optional<std::string> serverDatabaseFile()
{
    if (!win::regKeyExists(win::Hive::LocalMachine, kServerDataSourceKey))
        return std::nullopt;
    return win::RegistryKey(win::Hive::LocalMachine, kServerDataSourceKey).text(kDatabaseFileValue);
}

bool serverDataSourceSet()
{
    const auto file = serverDatabaseFile();
    // A value stored as empty text still gives an engaged optional, so its emptiness needs a test
    // of its own.
    return file && !file->empty();
}

bool writeServerDataSource(const std::string& databaseFile, const std::string& programDirectory)
{
    return startup::writeTextValues(
        win::Hive::LocalMachine, kServerDataSourceKey,
        startup::serverDataSourceValues(programDirectory, startup::kDatabasePassword, databaseFile));
}

bool removeServerDataSource()
{
    // A key that is already absent counts as removed, so a second call also returns true.
    if (!win::regKeyExists(win::Hive::LocalMachine, kServerDataSourceKey))
        return true;
    return win::regDeleteKey(win::Hive::LocalMachine, kServerDataSourceKey) == win::RegStatus::Ok;
}

std::optional<std::string> localDatabaseFile(const std::string& programDirectory)
{
    if (!win::regKeyExists(win::Hive::LocalMachine, kLocalDataSourceKey))
        return std::nullopt;
    auto path = win::RegistryKey(win::Hive::LocalMachine, kLocalDataSourceKey).text(kDatabaseFileValue);
    // The emptiness test has to come before front(), which is undefined on an empty string.
    if (!path || path->empty())
        return std::nullopt;
    // The two parts are joined without a separator, so programDirectory must end in a slash:
    // "/opt/rur/" and "data/a.db" give "/opt/rur/data/a.db".
    if (path->front() != '/')
        *path = programDirectory + *path;
    return path;
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    // stat needs an existing file, so a path not yet created equals nothing, not even the same
    // spelling of itself.
    if (a.empty() || b.empty() || ::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::vector<WaitingJournalFile> listJournalFiles(const std::string& journalDirectory, const std::string& databaseFile)
{
    std::vector<WaitingJournalFile> files;
    for (std::string& name : journal::withoutUncommittedBatches(
             journalDirectory, win::listMatchingFiles(journalDirectory, kJournalFiles), databaseFile)) {
        struct stat st {};
        // lstat records a symbolic link itself and not its target, matching the deletion, where
        // lstat and unlink act on the link too.
        if (::lstat((journalDirectory + "/" + name).c_str(), &st) != 0)
            continue;  // gone meanwhile
        files.push_back({std::move(name), st.st_uid, st.st_dev, st.st_ino, st.st_size, modifiedNs(st)});
    }
    return files;
}

int countJournalFiles(const std::string& journalDirectory, const std::string& databaseFile)
{
    return static_cast<int>(listJournalFiles(journalDirectory, databaseFile).size());
}

std::vector<AccountChanges> changesByAccount(const std::vector<WaitingJournalFile>& files)
{
    // The map sorts by user id, which gives the other accounts their order. Files owned by 1002,
    // 1000 and 1002, with 1002 running, give 1002 with 2 and then 1000 with 1.
    std::map<uid_t, int> counts;
    for (const WaitingJournalFile& file : files)
        ++counts[file.owner];
    std::vector<AccountChanges> accounts;
    const uid_t self = ::geteuid();
    // This account gets an entry only when it owns a listed file, so the first entry may belong to
    // someone else; the own flag tells.
    if (const auto own = counts.find(self); own != counts.end())
        accounts.push_back({self, journal::accountName(self), own->second, true});
    for (const auto& [owner, count] : counts)
        if (owner != self)
            accounts.push_back({owner, journal::accountName(owner), count, false});
    return accounts;
}

int deleteJournalFiles(const std::string& journalDirectory, const std::vector<WaitingJournalFile>& files)
{
    int left = 0;
    for (const WaitingJournalFile& file : files) {
        const std::string path = journalDirectory + "/" + file.name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;  // gone already: uploaded meanwhile
        // The name and inode alone do not prove identity, since both can be reused; a new file
        // with the old inode still differs by its time. A mismatch is skipped and not counted as
        // left.
        if (st.st_dev != file.device || st.st_ino != file.inode || st.st_size != file.size ||
            st.st_uid != file.owner || modifiedNs(st) != file.modifiedNs)
            continue;  // another file under its name now: not the change named
        if (::unlink(path.c_str()) != 0)
            ++left;
    }
    return left;
}

std::string formatStoredTime(const std::string& text, int primaryLanguage)
{
    if (text.empty())
        return {};
    double date = 0.0;
    // from_chars reads a decimal point whatever the locale and stops at the first character that
    // does not fit. "46371.5" is taken whole, while "46371,5" stops at the comma and gives an
    // empty result.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), date);
    if (error != std::errc() || end != text.data() + text.size())
        return {};
    const std::string shown = win::displayDateNumber(date, primaryLanguage);
    return shown.empty() ? shown : " " + shown;
}

int readClientId(win::Hive hive, const std::string& productKey)
{
    const auto text = win::RegistryKey(hive, productKey).text(kClientIdValue);
    if (!text)
        return 0;
    int id = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), id);
    // Overflow sets error, trailing characters leave end short, and the range is tested last:
    // "120" gives 120, while "121", "12a" and "99999999999" give 0.
    if (error != std::errc() || end != text->data() + text->size() || id < 1 || id > kMaxClientId)
        return 0;
    return id;
}

void writeClientId(win::Hive hive, const std::string& productKey, int clientId, bool writable)
{
    if (!writable)
        return;
    const win::RegistryKey key(hive, productKey);
    // An id out of range, such as 121, deletes the value just as 0 does, so nothing is stored that
    // readClientId would refuse.
    if (clientId >= 1 && clientId <= kMaxClientId)
        (void)key.setText(kClientIdValue, std::to_string(clientId));
    else
        (void)key.deleteValue(kClientIdValue);
}

SyncStateKind syncState(bool sourceSet, int clientId, bool syncEnabled)
{
    // The enabled flag counts only once both the source and the id are there: (true, 5, false) is
    // Configured, (true, 0, true) is NotConfigured.
    if (!sourceSet || clientId == 0)
        return SyncStateKind::NotConfigured;
    return syncEnabled ? SyncStateKind::Active : SyncStateKind::Configured;
}

const char* syncStateTag(SyncStateKind state)
{
    switch (state) {
    case SyncStateKind::Active:
        return "syncstate_state_active";
    case SyncStateKind::Configured:
        return "syncstate_state_conf";
    case SyncStateKind::NotConfigured:
        // Leaves the switch for the final return, which also answers for a value outside the
        // enumeration.
        break;
    }
    return "syncstate_state_nconf";
}

}  // namespace syncctl
