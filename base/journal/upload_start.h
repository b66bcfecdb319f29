// The window-free rules around the journal upload program rur.sync: whether journal files wait,
// whether and how it is started at start-up and at exit, the Restart value handed to the
// restarted program, and the age of the local copy that the download retry dialog shows.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace journal {

inline constexpr const char* kUploadProgram = "rur.sync";
inline constexpr const char* kRestartSwitch = "/RESTART";
inline constexpr const char* kRestartValue = "Restart";
inline constexpr const char* kLastDownloadValue = "SyncLastDownload";

// Files the upload program takes ("SQL*.*") and files that forbid the download of the server
// copy ("SQL*.TMP" whose changes the server's ledger does not record as applied, see
// waitingUpload); both compared without case in the journal directory.
bool journalFilesWaitForUpload(const std::string& journalDirectory);
bool journalFilesBlockDownload(const std::string& journalDirectory, const std::string& serverFile,
                               const std::string& databaseFile = {});

struct UploadSituation {
    bool atStartUp = false;         // called while the program starts, not at exit
    bool noSync = false;            // "/NOSYNC"
    bool noUpload = false;          // "/NOUPLOAD"
    bool closing = false;           // the main window began to close
    bool restartRequested = false;  // the close is a restart for synchronisation
    bool journalFilesWaiting = false;
};

struct UploadStart {
    bool start = false;                  // false: nothing to do
    std::string program;                 // absolute path of rur.sync
    std::vector<std::string> arguments;  // "/RESTART" or none
    bool waitForEnd = false;             // at start-up the download must wait for the upload
    bool writeRestartValue = false;      // after a successful start: Restart = "1"
};

// What starting the upload program means in this situation; programDirectory ends in '/'.
UploadStart planUploadStart(const UploadSituation& situation, const std::string& programDirectory);

// Writes Restart = "1" into the product key, which the restarted program's login reads and
// deletes. The value only asks for the hand-over; it logs nobody in without the one-time
// restart secret and its check value, which the exiting program writes beside it.
bool writeRestartValue(const win::RegistryKey& productKey);

// Age in days of the local copy for the retry dialog: now minus SyncLastDownload when that reads
// as a date number after 19 April 2001 (above 37000.0), otherwise 0.
double localCopyAgeDays(const std::optional<std::string>& lastDownload, double now);

// SyncLastDownload as stored: the date number written with "%f".
std::string lastDownloadText(double dateNumber);

// The changes that keep the server copy from being fetched: the journal files ("SQL*.TMP")
// but those the ledger of the server database (serverFile) records as applied, which an upload
// could not delete (it deletes them without running them again), and those of a batch being
// written or never committed (batch_record.h, judged against the local databaseFile), and the
// local time the oldest was written ("YYYY-MM-DD HH:MM"; empty without files).
// Of them, `others` belong to other accounts of an installation several accounts share and are
// written for their account alone (by an earlier version), so this account's upload does not
// take them (journal_access.h; the files written for the installation's group it takes like
// its own): `otherAccounts` names those accounts (", " between).
struct WaitingUpload {
    std::uint32_t count = 0;
    std::string since;
    std::uint32_t others = 0;
    std::string otherAccounts;
};
WaitingUpload waitingUpload(const std::string& journalDirectory, const std::string& serverFile,
                            const std::string& databaseFile = {});

// The login name of an account, or its number when the system knows no name for it: how the
// boxes name the account whose changes wait in a folder several accounts share.
std::string accountName(uid_t uid);

// Why a journal file could not be written, in words for the user: the UI text of a full disk
// ("journal_diskfull") or of a folder without write access ("journal_nowrite"), otherwise
// apptext::SystemFailureReason.
std::string journalFailureReason(int error, const std::function<std::string(const std::string& tag)>& text);
// What a refused change's advice asks to do again: the change saved.
inline constexpr const char* kAgainChange = "journal_again_change";
// What the user can do about it, in words: make room ("journal_diskfull_advice"), have the
// right to write given ("journal_nowrite_advice"), or mend the named fault
// ("journal_other_advice"), and then do again what was refused, in the words of the UI text
// againTag: save the change ("journal_again_change"), fetch the mails left in the mailbox, ...
std::string journalFailureAdvice(int error, const std::function<std::string(const std::string& tag)>& text,
                                 const std::string& againTag = kAgainChange);
// The one box of a run over many records that stopped at a change its journal refused: the text
// of countTag (or countTag + "_one" for one record) with %1 the journal's folder, %2 why
// (journalFailureReason), %3 what to do (journalFailureAdvice with againTag) and %4 the records
// of the run not saved.
std::string journalRefusalRunText(const std::string& countTag, const std::string& againTag,
                                  const std::string& directory, int error, std::int64_t unwritten,
                                  const std::function<std::string(const std::string& tag)>& text);

}  // namespace journal
