// The window-free side of the server-database settings: the server data source
// "DARedavaduserver" and its values, the local database file it must never equal, the client id
// and the new-database request in the product key, the journal files still waiting for upload,
// and the synchronisation state they add up to.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace syncctl {

inline constexpr const char* kServerDataSourceKey = "Software\\ODBC\\ODBC.INI\\DARedavaduserver";
inline constexpr const char* kLocalDataSourceKey = "Software\\ODBC\\ODBC.INI\\DARedavadu";
inline constexpr const char* kDatabaseFileValue = "DatabaseFile";
inline constexpr const char* kClientIdValue = "SyncClientId";
inline constexpr const char* kCreateServerDbValue = "CreateServerDb";
inline constexpr const char* kCreateServerDbRequest = "on the next occasion";
inline constexpr const char* kLastDownloadValue = "SyncLastDownload";
inline constexpr const char* kLastUploadValue = "SyncLastUpload";
inline constexpr const char* kJournalFiles = "SQL*.*";
inline constexpr int kMaxClientId = 120;

// The server data source's DatabaseFile as stored: none when the key or the value is missing.
std::optional<std::string> serverDatabaseFile();
// Set: the key holds a DatabaseFile that is not empty.
bool serverDataSourceSet();
// Writes every value of the data source (created when missing) with this DatabaseFile; the
// password is the installation's database password. False when a value could not be written.
bool writeServerDataSource(const std::string& databaseFile, const std::string& programDirectory);
// Removes the data source; false when it was there and could not be removed.
bool removeServerDataSource();

// The local database file of the data source "DARedavadu", a relative path below the program
// directory made absolute; none when it is not set.
std::optional<std::string> localDatabaseFile(const std::string& programDirectory);

// Whether two paths name the same file or folder (device and inode, so a link or another
// spelling of the same file counts as the same); false when either cannot be looked at.
bool sameFile(const std::string& a, const std::string& b);

// One journal file waiting for upload, as it was when listed: its owner (in a program folder
// several accounts share, each account's files are its own) and which file it was, so that a
// file that took its name later is never taken for it.
struct WaitingJournalFile {
    std::string name;
    uid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;  // an inode freed by an upload may come back for a new file
};

// The changes of one account among them; own: the account this program runs as.
struct AccountChanges {
    uid_t owner = 0;
    std::string account;  // its login name, or its number
    int count = 0;
    bool own = false;
};

// The journal files waiting for upload in the folder (none of a batch being written or never
// committed, judged against the local databaseFile: base/journal/batch_record.h), and their number.
std::vector<WaitingJournalFile> listJournalFiles(const std::string& journalDirectory,
                                                 const std::string& databaseFile = {});
int countJournalFiles(const std::string& journalDirectory, const std::string& databaseFile = {});
// The listed changes by account: this account's first, then the others by their number.
std::vector<AccountChanges> changesByAccount(const std::vector<WaitingJournalFile>& files);
// Deletes the listed files, each only while its name still holds that same file: a file that
// appeared after the listing was named to nobody and stays. Returns how many of them are left.
int deleteJournalFiles(const std::string& journalDirectory, const std::vector<WaitingJournalFile>& files);

// A stored date number ("%f" text) shown as the language writes a date and time, after a blank
// (" 15.12.2026 22:45" in German); empty when the text is empty or no date.
std::string formatStoredTime(const std::string& text, int primaryLanguage);

// The client id of the product key: 1..120, 0 when absent or not a valid id.
int readClientId(win::Hive hive, const std::string& productKey);
// Writes the id (1..120) or, for 0, deletes the value. Fails silently where the key is
// read-only, as all product-key writes of the program do.
void writeClientId(win::Hive hive, const std::string& productKey, int clientId, bool writable);

enum class SyncStateKind { NotConfigured, Configured, Active };
SyncStateKind syncState(bool sourceSet, int clientId, bool syncEnabled);
// The UI-text tag of the state.
const char* syncStateTag(SyncStateKind state);

}  // namespace syncctl
