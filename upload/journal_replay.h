// The replay of the main program's SQL journal on the server database: every journal file, in
// commit order, is run on the server and then deleted. A statement the server refuses is set
// aside in the rejected folder; a file that cannot be read, or a server that cannot be reached,
// stops the replay so no later statement runs before an earlier one. Each batch of applied files
// is recorded in the same server transaction as its statements and the record is dropped once
// the files are deleted, so none is ever applied twice, whatever moment the process dies at.
#pragma once

#include "upload/journal_deleter.h"
#include "upload/journal_listing.h"
#include "upload/journal_reader.h"
#include "upload/record_guard.h"
#include "upload/secondary_journal.h"
#include "upload/sync_texts.h"

#include "base/journal/journal_access.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace upload {

struct ReplaySettings {
    std::string journalDirectory;  // the program directory's "Sync" folder
    // The local database the journal is written beside: the files of a batch are changes only
    // once it holds the batch's commit (base/journal/batch_record.h).
    std::string localDatabaseFile;
    std::string dataSource;        // the server data source, "DARedavaduserver"
    std::string databaseFile;      // when set, opened instead of the data source
    std::string password;          // passed on to the connection, never logged
    bool secondary = false;        // write the secondary journal
    std::string secondaryDirectory;
    // Statements applied in one server transaction: as many as run in this much time, so the
    // server is written once per batch instead of once per statement and no other writer
    // waits longer than that. batchFiles, when not 0, bounds the files of a batch as well.
    std::chrono::milliseconds batchTime{250};
    std::size_t batchFiles = 0;
    win::Clock* clock = nullptr;  // counts the batch time; the program's clock when null
    // Threads that delete the files of committed batches (a delete may wait for the disk).
    unsigned deleteThreads = 4;
    // Threads that read the next files while the current one runs (0: read each in turn).
    unsigned readThreads = 2;
    int busyTimeoutMs = 5000;  // how long a statement waits for another writer of the server
    // The uploading PC's client number (the product key's SyncClientId): the journal may change
    // the id marks of this client's range alone (id_mark_guard.h); none without a valid one.
    int clientNumber = 0;
    // A main program of this account runs and its start tells the changes that wait, those of
    // other accounts of a shared program folder by name (it started this upload at its start,
    // or restarts after it): a replay that stops before another account's changes only logs it.
    bool mainProgramTellsWaiting = false;
};

// Why a file was set aside. The box at the end of a run counts the files of each cause.
enum class SetAsideCause {
    ServerRefused,     // the server refused the statement (a key, a constraint, its syntax, ...)
    DeletedMeanwhile,  // an edit of, or a row under, a record the server no longer has
    OwnerGone,         // a record of a user the server no longer has
    BeyondRows,        // a change of the schema, of the checks' temporary objects, a mark no integer
    NotAllowed,        // a statement kind no journal holds: transactions, attach, pragma, vacuum, ledger
    MarkLowered,       // an id mark would fall
    MarkOfOtherClient, // an id mark of another client number than the uploading PC's
    MarkOutOfRange,    // an id mark outside the range of the PC's client number
    IdOutOfRange,      // a new record with an id outside the range of the PC's client number
    NotOneStatement,   // a file that holds more or less than one statement
    NotAJournalFile,   // a name, kind or size no journal file has
};
inline constexpr std::size_t kSetAsideCauses = static_cast<std::size_t>(SetAsideCause::NotAJournalFile) + 1;

// What the replay needs of the program around it. The functions are called on the replay's
// thread; messageBox shows a box with the window's caption and may block until it is closed.
struct ReplayHost {
    LogFunction log;
    std::function<void(const std::string& text)> messageBox;
    std::function<std::string(const std::string& tag)> text;
};

class JournalReplay {
public:
    JournalReplay(ReplaySettings settings, ReplayHost host);
    ~JournalReplay();
    JournalReplay(const JournalReplay&) = delete;
    JournalReplay& operator=(const JournalReplay&) = delete;

    // Numbers the secondary journal on from its folder; call before the run when it is on.
    bool InitializeTempFileName(const std::string& prefix);

    // The whole replay, on the calling thread: lists, orders and applies the journal files and
    // returns when all are done, the replay stopped, or the cancel flag was seen between files.
    void SynchronizeThread();

    // Both are safe from any thread: Cancel stops the replay before the next file, Interrupt
    // makes the statement running now fail (its file stays for the next run).
    void Cancel() { cancel_ = true; }
    void Interrupt();

    // Progress for the window: files found, and files finished (the position of the current one).
    std::uint32_t filesFound() const { return found_.load(); }
    std::uint32_t filesDone() const { return done_.load(); }
    bool cancelled() const { return cancel_.load(); }
    // True once a statement ran without error in a committed transaction.
    bool applied() const { return applied_.load(); }
    // Files moved into the rejected folder by this run.
    std::uint32_t setAsideCount() const { return setAside_.load(); }
    // Of those, the files set aside for the cause.
    std::uint32_t setAsideCount(SetAsideCause cause) const { return causes_[static_cast<std::size_t>(cause)].load(); }
    // The changes of records the server no longer had (deleted meanwhile): edits of such a
    // record, and rows added or moved under one.
    std::uint32_t deletedMeanwhileCount() const { return setAsideCount(SetAsideCause::DeletedMeanwhile); }
    // The changes of records whose owner the server no longer has.
    std::uint32_t ownerGoneCount() const { return setAsideCount(SetAsideCause::OwnerGone); }

    // Why the replay stopped before its last file (files still wait for the next run).
    // OtherAccount: the next file is another account's, written for that account alone (an
    // earlier version's, in a program folder several accounts share); it and every later file
    // wait, so none runs before an earlier one.
    enum class StopReason { None, Unreachable, ReadOnly, DiskFull, Busy, JournalUnreadable, OtherAccount, Other };
    StopReason stopReason() const { return stop_; }
    // The reason the errors of a failed step tell (full, read-only, busy), else `fallback`.
    static StopReason ReasonOf(const WDataErrorList& errors, StopReason fallback);
    std::uint32_t secondaryNumber() const { return secondary_ ? secondary_->nextNumber() : 0; }
    // Server transactions this run committed with statements in them.
    std::uint32_t batchesCommitted() const { return batches_.load(); }

    // The connection's name, under which the statement object finds it.
    static constexpr const char* kTransactionName = "Sync::transaction_sync";

private:
    enum class Step { Next, Stop };
    struct Loaded {
        JournalFingerprint fingerprint;
        std::string statement;
    };
    enum class ReadOutcome { Statement, Handled, Stop };
    // What is done with a file once its batch committed.
    struct Pending {
        enum class Kind { Applied, AlreadyApplied, Rejected } kind;
        std::string path;
        std::string name;
        std::string statement;
        JournalFingerprint fingerprint;  // of an applied file, for the batch's record
        // Why a rejected file is set aside, and the rule the log names for it.
        SetAsideCause cause = SetAsideCause::ServerRefused;
        const char* reason = nullptr;
    };

    // The listing of the files this run may take: a batch never committed is no change and is
    // left out (its account's start takes it back); the files from the first of a batch not
    // committed yet, or not to be judged, on wait for a later run, as every later one does.
    JournalListing listChanges();
    // For each listed file, the index of the last listed file of the committed batch it belongs
    // to (its own index for a file of no such batch): no server commit falls in between.
    std::vector<std::size_t> batchEnds(const std::vector<JournalFile>& files) const;
    // Removes the records of committed batches whose files are all gone.
    void dropDoneBatchRecords();
    Step processFile(const JournalFile& file, JournalRead read);
    // Does what the reading of a file asks for (set aside, delete, log) and tells what follows.
    ReadOutcome takeRead(const JournalFile& file, JournalRead read, Loaded& loaded);
    bool ensureConnected(const std::string& path);
    bool beginBatch();
    bool finishBatch();
    bool batchDue() const;
    // Runs the statement; *changed gets the rows it changed.
    bool runJournalStatement(const std::string& statement, WDataErrorList& errors, std::int64_t* changed);
    // Keeps the first reason the replay stops for, read from the errors when they tell it.
    void noteStop(StopReason fallback, const WDataErrorList& errors = {}, std::string detail = {});
    // The boxes at the end of a run: files set aside, files that could not be deleted, and a
    // replay that stopped.
    void summarize(bool stopped);
    bool runOwn(WQuery& statement);
    void abandonBatch();
    void setAside(const std::string& path, const std::string& name, const std::string& reason, SetAsideCause cause);
    // Sets aside a file that is no journal file, unless this account does not take it (left to
    // its owner).
    void setAsideTaken(const std::string& path, const std::string& name, const std::string& reason,
                     SetAsideCause cause);
    // Sets aside, unrun, a statement of a kind no journal holds.
    void refuseUnrun(const JournalFile& file, Loaded& loaded, const char* rule);
    // After a stop before another account's file: this account's own files that an earlier
    // version wrote for it alone are opened to the installation's group, so the other account's
    // upload takes them (a batch of each in between the other's files would else wait for good).
    void openOwnFilesToGroup(const std::vector<JournalFile>& files);
    // The log line of a replay that stopped before another account's file, and its box when
    // changes of this account wait behind it.
    void tellOtherAccounts();
    // The server database file: the one set, otherwise the one the data source names.
    std::optional<std::string> serverFile() const;
    // The text of a tag for a count: the tag's "_one" form for one.
    std::string countedText(const std::string& tag, std::uint32_t count) const;
    void deleteJournalFile(const std::string& path);
    void reportUndeleted(const std::string& path);
    // Takes the batches whose files the deleter finished: reports the files it could not
    // delete and marks the records whose files are all gone to be dropped.
    void reapDeletions(bool wait);
    void tidyLedger();
    win::Clock& clock() const;
    // Logs each error; the texts in `hidden` (secret values of the statement) show as ***.
    void LogDbErrorMessage(const WDataErrorList& errors, const char* prefix,
                           const std::vector<std::string>& hidden = {});
    void log(std::string_view text, int level) const;
    bool exec(const char* sql);
    std::string lastError() const;  // the message of the connection's last error

    ReplaySettings settings_;
    ReplayHost host_;
    // Which files this account's upload takes (its own; in a shared folder the group's).
    journal::JournalAccess access_;
    WTransaction transaction_;
    WQuery query_;
    // The savepoint around each journal statement, prepared once for the run.
    WQuery savepoint_;
    WQuery release_;
    WQuery rollbackTo_;
    std::unique_ptr<ReplayLedger> ledger_;
    std::unique_ptr<RecordGuard> guard_;
    // Files recorded as applied by earlier batches, read as each batch begins.
    std::unordered_set<std::string> recorded_;
    // Deletes the files of committed batches while the next batch runs.
    std::unique_ptr<JournalDeleter> deleter_;
    // The ledger record of each batch of files given to the deleter.
    std::map<std::size_t, std::int64_t> recordOfDeletion_;
    // Records whose files are all deleted: dropped in the next batch's transaction.
    std::vector<std::int64_t> droppable_;
    // The records this run wrote: their files are behind it.
    std::unordered_set<std::int64_t> ownRecords_;
    // Set while a journal statement is prepared: the authorizer then holds it to one change.
    bool journalStatement_ = false;
    // Why the authorizer refused the journal statement being prepared (null: it did not).
    const char* refusal_ = nullptr;
    std::unique_ptr<SecondaryJournal> secondary_;
    std::vector<Pending> pending_;
    // The committed batches of several files in the listing: their records and files.
    struct CommittedBatch {
        std::string record;
        std::unordered_set<std::string> files;
    };
    std::vector<CommittedBatch> committedBatches_;
    bool connected_ = false;
    bool batchOpen_ = false;
    std::chrono::steady_clock::time_point batchStart_;

    std::atomic<bool> cancel_{false};
    std::atomic<bool> applied_{false};
    std::atomic<std::uint32_t> found_{0};
    std::atomic<std::uint32_t> done_{0};
    std::atomic<std::uint32_t> setAside_{0};
    std::atomic<std::uint32_t> batches_{0};
    std::array<std::atomic<std::uint32_t>, kSetAsideCauses> causes_{};
    std::uint32_t undeleted_ = 0;  // files applied or empty that could not be deleted
    std::uint32_t notSetAside_ = 0;  // refused files left in the journal folder: none moved there
    std::string notSetAsideCause_;   // why the first of them could not be moved
    StopReason stop_ = StopReason::None;
    std::string stopDetail_;  // the error's own text, for a reason without words of its own
};

// Cuts a log line to the size of the log buffer (34,000 bytes with its terminator) without
// splitting a UTF-8 character.
std::string limitLogLine(std::string line);

}  // namespace upload
