// The SQL journal of one program run: the journal directory, whether synchronisation is on, the
// folder's counter (folder_counter.h) that every writer of the folder takes its numbers from, and
// the lock under which one change at a time is executed, journalled and committed, so the journal
// numbers follow the commit order. It also
// repairs, before the next upload, what a process killed in the middle of a change left behind.
#pragma once

#include "base/journal/commit_mark.h"
#include "base/journal/folder_counter.h"
#include "base/journal/journal_names.h"
#include "base/journal/writer_lock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace journal {

using LogSink = std::function<void(std::string_view text, int level)>;

class SqlJournal {
public:
    enum class Failure { None, Create, Write };

    // A file placed in the journal, or why none could be.
    struct Entry {
        Failure failure = Failure::None;
        int error = 0;  // errno of the failed step
        std::uint64_t number = 0;
        std::string path;
        explicit operator bool() const { return failure == Failure::None; }
    };

    // directory: the journal directory (the program directory's "Sync/"); the log sink may be
    // empty.
    explicit SqlJournal(std::string directory, std::string prefix = std::string(kJournalPrefix), LogSink log = {});
    SqlJournal(const SqlJournal&) = delete;
    SqlJournal& operator=(const SqlJournal&) = delete;

    const std::string& directory() const { return directory_; }  // ends in '/'
    const std::string& prefix() const { return prefix_; }

    // Synchronisation on: successful changes are journalled. Safe from any thread.
    void setEnabled(bool on) { enabled_.store(on); }
    bool isEnabled() const { return enabled_.load(); }

    // Sets this run's floor to the highest number among the directory's journal files (the
    // folder's counter is never trusted below it), and logs the next number the folder gives.
    // Always true.
    bool InitializeTempFileName();
    // The last number this run took (or its floor before it took one).
    std::uint64_t lastNumber() const { return counter_.load(); }

    // Takes the next number from the folder's counter, as a change through the write path does,
    // and returns the path of its file; nullopt (errno set) when no number can be taken or the
    // series record cannot be updated. Only names a file: a change journalled
    // outside WritePath has no commit mark, so recoverUnfinishedEntry never takes such a file
    // back, whether or not its change was committed.
    std::optional<std::string> GetJournalFileName();

    // The lock of one change: held from the start of its execution until its commit. The first
    // one of a run holds the installation's writers' lock (holdWriters) unless it is held.
    std::unique_lock<std::mutex> lockUnit();

    // The installation's lock of the journal's writers (writer_lock.h). holdWriters: this run may
    // write the journal from now until it ends (shared; waits while a take-back of another
    // program runs). The main program holds it from its start on; any other writer from its
    // first change. False, logged once, when the lock file cannot be opened: changes are
    // journalled all the same.
    bool holdWriters();
    // For a take-back of unfinished changes: the writers' lock exclusively, without waiting.
    // False with the reason when a program of the installation, this one included, may write
    // the journal, or when the lock file cannot be opened: the journal then stays as it is.
    // *took tells whether this call took the lock (the caller gives it up with releaseWriters),
    // *othersHold whether another program's hold refused it.
    bool lockOutWriters(std::string* why, bool* took = nullptr, bool* othersHold = nullptr);
    void releaseWriters() { writers_.release(); }
    WriterLock::Hold writersHold() const { return writers_.hold(); }

    // A statement written durably into a temporary file of the folder (the owner's, or the
    // group's as well in a folder the installation's accounts share), not a
    // journal file yet; its inode stays with it when it gets its journal name.
    struct Draft {
        std::string temporary;
        std::uint64_t inode = 0;
    };
    // With the unit lock held: writes the draft. On failure (Create or Write, errno kept) no file
    // is left behind, unless the folder refuses its removal as well.
    Entry writeDraft(std::string_view statement, Draft* draft);
    // With the unit lock held: the next number of the folder's counter, above every number any
    // writer of the folder took before and this run's floor, whose name is free now. 0 with errno
    // set when none can be taken (EOVERFLOW once the counter cannot grow).
    std::uint64_t reserveNumber();
    // As reserveNumber for each element, in ascending order, under one hold of the folder's
    // counter (a batch's files). False with errno set when they cannot be taken.
    bool reserveNumbers(std::span<std::uint64_t> numbers);
    // Gives the draft the journal name of the number (an existing file is never replaced: the
    // failure is Create with EEXIST then). The folder is flushed by the caller.
    Entry nameDraft(const Draft& draft, std::uint64_t number);
    // Removes a draft that got no name. False when it stays.
    bool discardDraft(const Draft& draft);
    // Flushes the directory, so the names given so far survive a crash; false (errno set) when it
    // cannot be.
    bool flushFolder();
    // How often this journal flushed its directory for entries placed.
    std::uint64_t folderFlushes() const { return folderFlushes_.load(); }
    // Removes a placed entry again (its change was not committed). False when it stays.
    bool withdrawEntry(const Entry& entry);

    // The series of this run's commit marks (commit_mark.h), with the unit lock held. Until it
    // has started, beginSeries writes the journal directory's record of a new series and returns
    // the mark the database is to hold before the series' first change; the caller commits that
    // mark and then calls seriesStarted. nullopt when the record cannot be written.
    bool hasSeries() const { return seriesStarted_; }
    std::optional<CommitMark> beginSeries();
    void seriesStarted() { seriesStarted_ = true; }
    // The mark of the change journalled under this number; written in the change's transaction.
    CommitMark commitMark(std::uint64_t number) const { return {series_, number}; }

    // Run at start-up before the journal is uploaded: removes temporary files of unfinished
    // entries and, when the database's commit mark positively shows that the newest journal
    // file's change never reached it, that file. A database with another series' mark, or with
    // none, keeps every file. False when the database could not be read; then every file stays.
    // Only while no program of the installation may write the journal (lockOutWriters), and only
    // files of this account: another account's stay for that account's own start (logged). When
    // a writer may run, everything stays as it is and the result is true.
    bool recoverUnfinishedEntry(const std::string& databaseFile);

private:
    void log(std::string_view text, int level) const;
    // Sets the floor from the directory; with the unit lock held. A journal written before
    // InitializeTempFileName ran starts this way too, so it never reuses a number on disk.
    void startCounterLocked();
    // With the unit lock held: every road that takes numbers goes through it.
    bool takeNumbersLocked(std::span<std::uint64_t> numbers);

    std::string directory_;
    std::string prefix_;
    LogSink log_;
    std::atomic<bool> enabled_{false};
    FolderCounter folderCounter_;
    std::atomic<std::uint64_t> counter_{0};  // this run's floor: the last number it took
    bool counterStarted_ = false;  // guarded by the unit lock
    std::string series_;           // guarded by the unit lock
    bool seriesStarted_ = false;   // guarded by the unit lock
    WriterLock writers_;
    std::atomic<bool> writersFailureLogged_{false};
    std::atomic<std::uint64_t> folderFlushes_{0};
};

// A take-back's hold of the writers' lock (SqlJournal::lockOutWriters) for as long as it lives:
// held() tells whether the take-back may go on, why() why not; a lock it took is given up at its
// end.
class WritersLockOut {
public:
    explicit WritersLockOut(SqlJournal& journal) : journal_(journal) { held_ = journal_.lockOutWriters(&why_, &took_); }
    ~WritersLockOut()
    {
        if (took_)
            journal_.releaseWriters();
    }
    WritersLockOut(const WritersLockOut&) = delete;
    WritersLockOut& operator=(const WritersLockOut&) = delete;

    bool held() const { return held_; }
    const std::string& why() const { return why_; }

private:
    SqlJournal& journal_;
    std::string why_;
    bool took_ = false;
    bool held_ = false;
};

// The account a file belongs to, read without following a link; nullopt when it cannot be read.
// A take-back removes only files of the running account (fileOwner == geteuid()).
std::optional<unsigned> fileOwner(const std::string& path);

// Name prefix of the temporary files of entries being written (drafts); never a journal file name.
// A draft is named ".journal-<pid>-XXXXXX" after the process writing it (earlier versions wrote
// ".journal-XXXXXX").
inline constexpr std::string_view kTemporaryEntryPrefix = ".journal-";

// The process a draft's name carries; nullopt for any other name (an earlier version's draft too).
std::optional<long> draftProcess(std::string_view name);
// The name prefix of this process's drafts.
std::string draftNamePrefix();
// Whether the process that wrote a draft has ended; never for this process's own drafts.
bool draftWriterGone(long pid);

}  // namespace journal
