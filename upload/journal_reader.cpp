// Opening, checking and reading journal files, and reading them ahead on a few threads.
#include "upload/journal_reader.h"

#include "upload/statement_text.h"

#include "base/journal/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace upload {

JournalRead readJournalFile(const JournalFile& file, const journal::JournalAccess& access)
{
    JournalRead read;
    // Only the files this account takes, of a size the replay can run, are read; the rest are
    // told apart on the status the one open gave.
    journal::RegularFileRead whole = journal::readRegularFile(file.path, [&access](const struct stat& st) {
        // A false result comes back as Refused, and that case repeats these tests to learn which
        // one failed. A further condition added here alone would be reported there as Empty, and
        // the replay deletes empty files.
        return access.takes(st) && st.st_size > 0 && st.st_size <= INT_MAX;
    });
    const struct stat& st = whole.status;
    switch (whole.outcome) {
    case journal::RegularFileRead::Outcome::CannotOpen: {
        read.error = whole.error;
        // There is no descriptor to ask after a failed open, so the name's own status must do. A
        // file of this account that gives EACCES stays CannotOpen.
        struct stat named {};
        if (read.error == ELOOP) {
            read.kind = JournalRead::Kind::Stray;
            read.reason = "not a regular file";
        } else if (read.error == EACCES && ::lstat(file.path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                   named.st_uid != access.account) {
            read.kind = JournalRead::Kind::Foreign;
        } else {
            // The difference matters to the replay: it goes on after Gone but stops at CannotOpen.
            read.kind = read.error == ENOENT ? JournalRead::Kind::Gone : JournalRead::Kind::CannotOpen;
        }
        return read;
    }
    case journal::RegularFileRead::Outcome::NotRegular:
        read.kind = JournalRead::Kind::Stray;
        read.reason = "not a regular file";
        return read;
    case journal::RegularFileRead::Outcome::Refused:
        // Ownership is asked before size, so another account's empty file is left alone instead of
        // being deleted as Empty.
        if (!access.takes(st)) {
            // Another account's change written for that account alone: its owner's upload runs
            // it, this one leaves it where it is.
            read.kind = JournalRead::Kind::Foreign;
        } else if (st.st_size > INT_MAX) {
            read.kind = JournalRead::Kind::Stray;
            read.reason = "file too large";
        } else {
            read.kind = JournalRead::Kind::Empty;
        }
        return read;
    case journal::RegularFileRead::Outcome::OutOfMemory:
        read.kind = JournalRead::Kind::OutOfMemory;
        return read;
    case journal::RegularFileRead::Outcome::ReadError:
        read.kind = JournalRead::Kind::ReadError;
        return read;
    case journal::RegularFileRead::Outcome::Read:
        break;
    }
    const std::string& content = whole.content;

    const std::string_view statement = statementTextOf(content);
    if (countJournalStatements(statement) != 1) {
        read.kind = JournalRead::Kind::Stray;
        read.reason = kNotOneStatement;
        return read;
    }
    read.kind = JournalRead::Kind::Statement;
    // The statement is only a view, so it is copied before the content goes out of scope.
    read.statement.assign(statement);
    read.fingerprint = fingerprintOf(file.name, st, content);
    return read;
}

// The reader keeps a reference to the files, so the listing must outlive it and stay unchanged.
// Eight threads for three files start three; with none, take() reads each file itself.
JournalReader::JournalReader(const std::vector<JournalFile>& files, const journal::JournalAccess& access,
                             unsigned threads, std::size_t window)
    : files_(files), access_(access), window_(window < 2 ? 2 : window), reads_(files.size()), done_(files.size(), 0)
{
    for (unsigned t = 0; t < threads && t < files.size(); ++t)
        threads_.emplace_back([this] { work(); });
}

JournalReader::~JournalReader()
{
    {
        // Set under the lock, so a thread about to sleep cannot miss the stop. A thread busy with
        // a file finishes it first.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    readable_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void JournalReader::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // With a window of 256 and file 0 taken, files 0 to 255 may be claimed and 256 must wait.
        if (!stop_ && next_ < files_.size() && next_ >= taken_ + window_) {
            ++readersWaiting_;
            readable_.wait(lock, [this] { return stop_ || next_ >= files_.size() || next_ < taken_ + window_; });
            --readersWaiting_;
        }
        // Tested again after the wait, as another thread may have claimed the last file.
        if (stop_ || next_ >= files_.size())
            return;
        // Claiming under the lock gives each file to one reader; the lock is then released so that
        // slow reads run side by side.
        const std::size_t index = next_++;
        lock.unlock();
        JournalRead read = readJournalFile(files_[index], access_);
        lock.lock();
        reads_[index] = std::move(read);
        done_[index] = 1;
        if (wanted_ == index + 1)
            ready_.notify_one();
    }
}

JournalRead JournalReader::take(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    taken_ = index;
    // With next_ at 256 and the window at 256, sleeping threads are woken when file 128 is taken.
    if (readersWaiting_ > 0 && next_ <= taken_ + window_ / 2)
        readable_.notify_all();
    if (threads_.empty() || (!done_[index] && next_ <= index)) {
        // Nobody reads this one (no threads, or they are behind): read it here.
        next_ = std::max(next_, index + 1);
        lock.unlock();
        return readJournalFile(files_[index], access_);
    }
    // A thread has claimed the file but not finished it, so waiting is cheaper than a second read.
    if (!done_[index]) {
        wanted_ = index + 1;
        ready_.wait(lock, [this, index] { return done_[index] != 0; });
        wanted_ = 0;
    }
    // The result is moved out, which is why an index can be taken only once.
    return std::move(reads_[index]);
}

}  // namespace upload
