// Files and folders as the programs use them: exclusive use of a file, file-name patterns,
// listing, copying and writing whole files without ever leaving a half-written file under the
// real name, the desktop trash, and the facts of a file (time, size, existence).
// Functions that can fail return false (or nullopt) and put the errno value into *error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// A file held for exclusive use ("opened without sharing") while the object lives: an flock
// lock that every program of the system takes before it uses such a file, released when the
// object is closed or destroyed, or by the kernel when the process ends.
class ExclusiveFile {
public:
    enum class Access { ReadOnly, ReadWrite, CreateReadWrite };

    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(ExclusiveFile&& other) noexcept;
    ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    // Opens the file and takes the lock without waiting. False when the file cannot be opened,
    // or with EWOULDBLOCK when another holder has it.
    bool open(const std::string& path, Access access = Access::ReadOnly, int* error = nullptr);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The descriptor, for reading or writing the held file; -1 when not open.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// True when the file exists and nobody holds it for exclusive use at this moment.
bool canOpenExclusively(const std::string& path);

// Matches a file name against a pattern with '*' (any run of characters) and '?' (one
// character), ignoring the case of letters ("SQL*.tmp" matches "SQL0001A.TMP"). A pattern
// ending in ".*" also matches names without any extension ("*.*" is every file).
bool matchesFilePattern(std::string_view name, std::string_view pattern);

enum class ListKind { FilesOnly, FilesAndDirectories };
// Names (not paths) in the folder matching the pattern, sorted; "." and ".." never appear.
std::vector<std::string> listMatchingFiles(const std::string& directory, std::string_view pattern,
                                           ListKind kind = ListKind::FilesOnly, int* error = nullptr);

// True when the path pattern is not empty and no file or folder matches it. Wildcards may
// stand in the last part only ("Sync/SQL*.*"); the folder part is taken literally.
bool NoFileMatches(const std::string& pathPattern);

// Creates the directory with every missing parent, each made with newFolderMode (file_modes.h);
// an existing directory is no error and keeps its mode.
bool createDirectories(const std::string& path, int* error = nullptr);

// Writes all of the data to the descriptor, again after an interrupted or partial write; false
// with errno set when the rest cannot be written.
bool writeAll(int fd, std::string_view data);

// Flushes a folder's entry list, so a rename, link or removal in it survives a crash; false with
// errno set when it cannot be. Most callers need not look: the data itself is already on disk
// and some file systems refuse fsync on folders.
bool syncDirectory(const std::string& directory);

// What a file replaced through a temporary file keeps. The system's own files keep the owner's
// and group's part of their mode, and in a shared folder the group's read and write
// (keptFileMode); a file the user chose as a target (an export, a copy) keeps
// its read, write and execute bits for all three and, as far as this account may give them,
// its owner and group. A new file gets newFileMode of its folder either way (a copy of the
// system's own: the source's mode less any access of others).
enum class ReplacedFile { OwnAccess, AsItWas };

// Copies a regular file: into a temporary name in the target's folder, flushed to disk, then
// renamed over the target. A target that is an existing folder receives the file under its
// own name; missing folders of the target are created. What the copy keeps: as ReplacedFile
// says.
bool copyFile(const std::string& source, const std::string& target, int* error = nullptr,
              ReplacedFile replaced = ReplacedFile::OwnAccess);
// The copy to a target the user chose (ReplacedFile::AsItWas), for callers that only ask
// whether it worked: false when either path is empty. Whether a file there may be replaced
// the user was asked before (the file dialog's OFN_OVERWRITEPROMPT).
bool CopyFiles(const std::string& source, const std::string& target);

// The whole content of a regular file; nothing when it is none (file_read.h tells why) or cannot
// be read.
std::optional<std::string> readWholeFile(const std::string& path);

// Replaces (or creates) the file with the data: temporary file in the same folder, fsync,
// rename, so readers see the old content or the new one, never a part.
bool writeFileAtomically(const std::string& path, std::string_view data, int* error = nullptr,
                         ReplacedFile replaced = ReplacedFile::OwnAccess);

// The same write in parts, for a file too large to be held whole: open() makes the temporary
// file, write() adds to it, commit() makes it durable and renames it over the target. Until
// the commit the target stays as it was; a writer dropped without its commit removes its
// temporary file. From open() until the temporary file has the target's name the writer holds
// it (held_file.h) and names it a held one (isHeldTemporaryFile), so a held temporary file that
// nobody holds is known to be left by a writer that died, of whatever process, machine or
// account. While it is written the group may read it when it may read the target (so the
// accounts of a shared folder can ask for its holder); others may not.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { abandon(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(const std::string& path, int* error = nullptr, ReplacedFile replaced = ReplacedFile::OwnAccess);
    // False when the data could not all be written; then the commit fails too.
    bool write(std::string_view data, int* error = nullptr);
    // The bytes written so far.
    std::uint64_t size() const { return size_; }
    // Takes back what was written after the first `size` bytes, so the next write follows them.
    // False when it cannot; then the commit fails too.
    bool truncate(std::uint64_t size, int* error = nullptr);
    // Puts `head` before what was written so far, for a head that says what the rest turned out
    // to hold (it costs one copy of the rest). False when it cannot; then the commit fails too.
    bool prepend(std::string_view head, int* error = nullptr);
    bool commit(int* error = nullptr);
    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    std::string path_;
    std::string tempPath_;
    unsigned mode_ = 0;
    std::optional<std::pair<unsigned, unsigned>> owner_;  // user and group to give, when kept
    int fd_ = -1;
    int failed_ = 0;  // the errno value of a failed write
    std::uint64_t size_ = 0;
};

// The temporary file of a whole-file write above (writeFileAtomically, copyFile and
// AtomicFileBatch of file_batch.h) lies beside its target as ".<name>.<pid>-<n>.tmp", <pid> being
// the writing process; AtomicFileWriter's (and so writeFileAtomically's), which its writer holds,
// as ".<name>.<pid>-<n>.held.tmp". A process killed before its rename leaves it behind: each
// write through a temporary removes the ones left for its target first (left_temporaries.h),
// and a writer of a folder of its own may clean it whole once a run with the calls below. A held
// temporary file is judged by its lock alone, never by the process its name carries.

// A new, empty temporary file named so beside the target, with the mode of a new file of its
// folder, for a writer that fills it by name and renames it over the target itself; its path,
// or empty with the errno value in *error.
std::string createTemporaryFileBeside(const std::string& target, int* error = nullptr);

// The process id that the name of such a temporary file carries; nothing for any other name
// (a held one's included).
std::optional<long> temporaryFileProcess(std::string_view name);

// Whether the name is that of a held temporary file (AtomicFileWriter's).
bool isHeldTemporaryFile(std::string_view name);

// Removes the file `name` of the folder when it is such a temporary file whose writer is gone:
// a held one when nobody holds it, whoever's it is, as far as this account may read and remove
// it; any other when it belongs to this user and the process that made it has ended (the file
// of a process that still runs, or of another user, is left alone). True when it was removed.
bool removeLeftTemporary(const std::string& directory, std::string_view name);

// Removes every temporary file removeLeftTemporary would, in one scan of the folder; the number
// removed.
std::size_t removeLeftTemporaries(const std::string& directory);

// Moves a file or folder into the user's trash ($XDG_DATA_HOME/Trash, default
// ~/.local/share/Trash) with its ".trashinfo" record, so a file manager can restore it. Fails
// cleanly (nothing moved, no record left) when the trash is on another file system.
bool moveToTrash(const std::string& path, int* error = nullptr);
// The same for callers that only ask whether it worked: false for an empty path.
bool RecycleFiles(const std::string& path);

// Last-write time: nanoseconds since the epoch, and as a local date number with its fraction
// of a second.
std::optional<std::int64_t> lastWriteTimeNs(const std::string& path);
std::optional<double> lastWriteTimeOle(const std::string& path);
std::optional<std::uint64_t> fileSize(const std::string& path);
bool pathExists(const std::string& path);  // a file, a folder or anything else
bool isDirectory(const std::string& path);
bool isExecutableFile(const std::string& path);  // a regular file this process may run

// The folder part of a path as POSIX dirname gives it: "/a/b/c" -> "/a/b", "/a/b/" -> "/a",
// "c" -> ".", "/" -> "/". Pure text, no file system access.
std::string parentDirectory(std::string_view path);

}  // namespace win
