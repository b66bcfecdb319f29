// The installation's lock of the journal's writers: the file ".writers" in the journal folder.
// Every program run that may write the journal holds a shared flock on it from before its first
// change to its end (the main program from its start on, for its GUI thread and its e-mail
// thread alike). The take-back of unfinished changes (write_path.h, recoverUnfinishedChanges)
// runs only while it holds the lock exclusively: while any program of the installation, of any
// account of a program folder several accounts share, may write, the take-back leaves the
// journal as it is, since a change in progress belongs to its writer. flock ends with the
// process that holds it, so what a killed run left is taken back by the next start or upload.
//
// The file is made with the mode of a new file of its folder (0660 in a folder its group shares,
// whatever the umask), so every account of the installation can open it; a lock file that cannot
// be opened leaves the journal as it is too. Its name begins with neither the journal prefix nor
// the temporaries' ".journal-", so no listing of the journal looks at it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace journal {

// flock on the open file, retried while a signal interrupts it; true when the lock is taken.
bool takeFlock(int fd, int operation);

inline constexpr std::string_view kWritersLockName = ".writers";

class WriterLock {
public:
    enum class Hold { None, Shared, Exclusive };

    // directory: the journal folder, ending in '/'.
    explicit WriterLock(std::string directory);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Takes the lock exclusively without waiting. True when it is held so (also when it was
    // already); false with the reason in *why when a program of the installation holds it (or
    // this object holds it shared, as a writer), or when the lock file cannot be opened.
    // *othersHold (when given) tells whether another program's hold was what refused it.
    bool tryExclusive(std::string* why, bool* othersHold = nullptr);
    // Holds the lock shared, waiting while a take-back holds it exclusively; an exclusive hold of
    // this object is given up first. False with the reason when the file cannot be opened.
    bool holdShared(std::string* why);
    // Gives up whatever this object holds.
    void release();
    Hold hold() const;

    const std::string& path() const { return path_; }

private:
    bool openLocked(std::string* why);

    std::string path_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    Hold hold_ = Hold::None;
};

}  // namespace journal
