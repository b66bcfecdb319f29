// The window-free side of the server-database settings: the server data source
// "DARedavaduserver" and its values, the local database file it must never equal, the client id
// and the new-database request in the product key, the journal files still waiting for upload,
// and the synchronisation state they add up to.
#pragma once

#include "platform/win/registry.h"

#include <optional>
#include <string>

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

// The journal files waiting for upload in the folder (none of a batch being written or never
// committed, judged against the local databaseFile: base/journal/batch_record.h), and their
// deletion; Delete returns how many could not be deleted.
int countJournalFiles(const std::string& journalDirectory, const std::string& databaseFile = {});
int deleteJournalFiles(const std::string& journalDirectory);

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
