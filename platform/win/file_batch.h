// Many files written as a whole and made durable together, for programs that replace thousands
// of small files in one go (the address-book mirror's folder).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win {

// Many files replaced as writeFileAtomically replaces one, made durable together: add() writes
// each to its temporary name at once; commit() flushes the file system once, renames every file
// into place and flushes each folder once. Readers see the old content or the new one, never a
// part, also after a crash; a file whose commit has not run is not replaced yet. The destructor
// commits what is still pending.
// Where the file system allows, addWithMode writes a file that has no name at all yet (Linux's
// O_TMPFILE) and keeps it open; the commit links it under its name after the flush, one change
// of the folder instead of a temporary name and a rename, and a crash before leaves nothing.
// A writer of many files hands each full batch to commitInBackground and writes on while a
// thread of the batch makes those files durable and names them; every other call waits for
// that thread first, so the files reach their names in the order they were handed over.
class AtomicFileBatch {
public:
    AtomicFileBatch();
    ~AtomicFileBatch();
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

    // Writes the data for `path`; an earlier pending write of the same path is replaced.
    bool add(const std::string& path, std::string_view data, int* error = nullptr);
    // The same for a file whose mode the caller already knows, so that nothing is looked up for
    // it: a writer of many new files into one folder decides newFileMode of the folder once
    // (file_modes.h) instead of once per file. The file is written unnamed where it can be (see
    // above), else under its temporary name.
    bool addWithMode(const std::string& path, std::string_view data, unsigned mode, int* error = nullptr);
    // Drops the pending write of `path`, if any (its file is then left as it is). Files handed
    // to the background are put in place first: a caller that removes the file next removes
    // it for good.
    void cancel(const std::string& path);
    // Makes every pending file durable and puts it in place; false with the first error (the
    // files not renamed then are dropped).
    bool commit(int* error = nullptr);
    // The same without the flush of the folders, for a writer that commits again soon: the
    // files are on disk before they get their names, and the names become durable with the
    // next commit(). A crash before that leaves a file's old content and a temporary file
    // (removeLeftTemporaries, files.h) or nothing, never a part.
    bool commitLeavingFoldersUnflushed(int* error = nullptr);
    // Hands the pending files to the batch's thread, which makes them durable and puts them in
    // place as commitLeavingFoldersUnflushed does, and returns at once; the files handed over
    // before are put in place first. An error of the thread is told by the next commit() or
    // commitLeavingFoldersUnflushed().
    void commitInBackground();
    std::size_t pending() const { return pending_.size(); }

private:
    // A written file waiting for its name: an unnamed one held open, or a temporary file.
    struct Pending {
        int fd = -1;
        std::string temp;
    };
    using Files = std::unordered_map<std::string, Pending>;  // target -> its written file
    // What putting files in place came to: the first error (0 for none) and the folders named into.
    struct Placed {
        int failure = 0;
        std::vector<std::string> folders;
    };
    bool addNamed(const std::string& path, std::string_view data, unsigned mode, int* error);
    // Replaces the pending write of `path`, if any, by `written`.
    void keep(const std::string& path, Pending written);
    // Gives a file just made beside `path` the mode `mode`. What a new file gets in a folder (the
    // umask and the folder's default access list applied to the private mode it is made with) is
    // looked at once per batch and folder, and the mode is changed only where it differs, so a
    // writer of thousands of files pays no change of mode per file that would change nothing.
    // The umask is the process's; nothing changes it while a batch is open.
    bool giveMode(int fd, const std::string& path, unsigned mode);
    bool putInPlace(bool flushFolders, int* error);
    // Makes the files durable and gives each its name; a file not put in place is dropped.
    static Placed place(Files files);
    // Waits for the files handed to the background, if any; their error is kept for the next commit.
    void awaitBackground();
    // Takes in what the files handed over came to.
    void keepPlaced();
    // Adds the folders files were named into to those the next full commit flushes.
    void noteNamedInto(std::vector<std::string> folders);
    // Reports the first error not reported yet, if any, and forgets it.
    bool reportFailure(int failure, int* error);
    static void drop(Pending& pending);

    Files pending_;
    std::size_t held_ = 0;                               // unnamed files of pending_ held open
    std::size_t heldInBackground_ = 0;                   // and of the files being put in place
    Files inBackground_;                                 // handed over, being put in place
    std::thread background_;                             // puts them in place
    Placed placed_;                                      // what it came to, read once it has ended
    int unreported_ = 0;                                 // an error of the background not told yet
    std::size_t heldLimit_ = 0;                          // at most so many in both: the process's open files are limited
    std::vector<std::string> unflushedFolders_;         // renamed into, not flushed yet
    bool createdModeKnown_ = false;                      // createdMode_ was looked at
    std::string createdModeFolder_;                      // the folder it was looked at in
    unsigned createdMode_ = 0;                           // the mode a new file gets there
};

// Lets the process hold open as many files as the system allows it, up to 65,536 (the soft limit
// raised towards the hard one), so that a batch keeps its files unnamed instead of falling back
// to temporary names past half of a small default limit. For a program's start; the limit
// is left as it is where it is higher already or cannot be raised. Returns the limit in force.
std::size_t allowManyOpenFiles();

}  // namespace win
