// Files that stand for work in progress: while the work runs, its writer holds the file's flock
// lock, which the kernel releases when the writer's process ends, however it ends. A file found
// without a holder was left by a writer that ended before it finished, and may be taken back;
// one that is held belongs to work still running, in this process or another. Unlike a process
// id written into a name, the lock cannot be mistaken for that of a later process given the same
// id.
#pragma once

#include <functional>
#include <string>

namespace win {

// Whose left files may be taken back: this user's only, or those of every account that shares
// the folder (where the folder lets this account remove them).
enum class LeftBy { ThisUser, AnyAccount };

class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile() { release(); }
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Opens the file for appending, creating it with the mode of a new file of its folder
    // (openPrivateFile, file_modes.h), and holds it. A file another process is taking back at
    // that moment is made anew once it is gone. False with errno set.
    bool create(const std::string& path);
    // Holds the file when it is a regular file of this user (or, with LeftBy::AnyAccount, of any
    // account, as far as this one may read it) that nobody holds: it was left by a writer that
    // ended. False when it is missing, of another kind or user, unreadable, or held.
    bool takeLeft(const std::string& path, LeftBy by = LeftBy::ThisUser);

    bool isHeld() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Removes the file while it is still held, so no writer can come to hold it meanwhile, and
    // lets go of it. False with errno set when the name stays.
    bool remove();
    // Lets go of the file; it stays where it is.
    void release();

private:
    int fd_ = -1;
    std::string path_;
};

// Holds a file this process has just created exclusively and opened as fd. False, with errno
// ENOENT, when it was taken back between its creation and the lock (only a cleaner that judges
// files by their lock does so): the caller makes another.
bool holdNewFile(int fd, const std::string& path);

// Makes a file with `make` (its open descriptor, -1 with errno set when it cannot be made) under
// `path`, which `make` may set, and holds it; one taken back before it was held is made again.
// When the file cannot be held otherwise, it is closed and, if `made` says make always creates
// it, removed. The held descriptor, or -1 with errno set.
int makeHeldFile(const std::function<int()>& make, const std::string& path, bool made);

// Removes the file when takeLeft would hold it. True when it was removed.
bool removeLeftFile(const std::string& path, LeftBy by = LeftBy::ThisUser);

}  // namespace win
