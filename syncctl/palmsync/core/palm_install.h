// Installing the conduit with the conduit manager and removing it again: the other
// application's record registered before ours is kept in a backup file (mode 0600, checked
// when read back) and put back at removal. The conduits are registered per account, so the
// backup is the account's too: it lies in the account's registry folder beside its user hive,
// never in a program folder several accounts share; our own conduit is recognised by its normalised
// path, and the backup file is deleted only after it was restored.
#pragma once

#include "platform/win/file_read.h"
#include "platform/win/registry.h"
#include "syncctl/palmsync/core/conduit_manager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace palmsync {

inline constexpr const char* kBackupFile = "RestoreConduitAddr.BAK";
inline constexpr const char* kConduitLibrary = "libMorlakon.so";

// The boxes of the two procedures: a message (plain, information or warning) or a question
// with Yes, No and Cancel; `ask` returns true only for Yes.
enum class BoxKind { Ok, Information, Warning, YesNoCancel };
struct SavedRecord;
struct InstallUi {
    std::function<bool(BoxKind kind, const char* captionTag, const char* textTag)> ask;
    std::function<void(const std::string& text, int level)> log;
    // The removal's box when a backup file is there but its record was not put back: it names
    // the file and why.
    std::function<void(const std::string& backupPath, const SavedRecord& saved)> backupNotRestored;
};

struct InstallPlace {
    std::string programDirectory;  // with its trailing '/'
    std::string accountDirectory;  // the account's registry folder, with its trailing '/'
    std::string creator;           // the UI text syncpalm_creator
    win::RegistryKey productKey{win::Hive::LocalMachine, ""};
    bool productKeyWritable = true;
    std::string ConduitPath() const { return programDirectory + kConduitLibrary; }
    std::string BackupPath() const { return accountDirectory + kBackupFile; }
    // Where an earlier version kept the backup: the program folder. The removal puts back a
    // backup there that this account made when the account has none of its own.
    std::string FormerBackupPath() const { return programDirectory + kBackupFile; }
};

// Writes PalmSyncUserID, keeps the registered record of another application in the backup
// file (only when there is none yet), removes it and installs ours.
void InstallConduit(const ConduitManager& manager, const InstallPlace& place, std::uint32_t userId, const InstallUi& ui);

// Removes our conduit and reinstalls the saved record. Nothing is removed when the conduit in
// place is not ours.
void UninstallConduit(const ConduitManager& manager, const InstallPlace& place, const InstallUi& ui);

// The backup file: created only when missing (its folder too, as the account's registry folder
// is made), mode 0600, with the record's bytes as the conduit
// manager gave them (as many as its length used), whether or not they read as a record.
bool SaveBackup(const std::string& path, const std::vector<std::uint8_t>& record);
// Why a saved record cannot be put back.
enum class BackupProblem {
    None,
    Missing,       // there is no backup file: no earlier record was saved
    Unreadable,    // the file cannot be read: readProblem and error tell why
    TooLarge,      // larger than a conduit record
    NotARecord,    // its bytes do not read as a conduit record
    OtherCreator,  // the record of another creator id (detail)
    LibraryGone,   // its conduit library (detail) is not an existing file
};

// The saved record read back: the whole zeroed block when it can be put back.
struct SavedRecord {
    std::vector<std::uint8_t> record;
    BackupProblem problem = BackupProblem::None;
    win::ReadProblem readProblem = win::ReadProblem::None;
    int error = 0;
    std::string detail;
    std::string logText;  // the reason in the log's words, naming the file

    bool ok() const { return problem == BackupProblem::None; }
};

// The saved record, checked: a regular file (a link is not followed) of at most a conduit
// record's size, read as a record of `creator` whose conduit path is absolute and names an
// existing regular file. Otherwise the problem; the file stays as it is.
SavedRecord ReadBackup(const std::string& path, const std::string& creator);

// The backup the removal puts back: the account's; when the account has none, one an earlier
// version left in the program folder for this account (a file this account owns).
std::string BackupToRestore(const InstallPlace& place);

// The name of a conduit manager's removal result in the log.
const char* RemoveErrorName(int result);

}  // namespace palmsync
