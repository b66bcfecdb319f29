// Files and folders over POSIX calls: flock for exclusive use, our own case-blind pattern
// matcher, temp-file-and-rename for every whole-file write, and the freedesktop.org home trash.
#include "platform/win/files.h"
#include "platform/win/file_batch.h"
#include "platform/win/file_read.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/case_fold.h"
#include "platform/win/file_modes.h"
#include "platform/win/held_file.h"
#include "platform/win/left_temporaries.h"
#include "platform/win/oledate.h"
#include "platform/win/text_codec.h"

namespace win {
namespace {

void setError(int* error, int value)
{
    if (error)
        *error = value;
}

// Decodes UTF-8 into code points; a byte that starts no valid sequence stands for itself, so
// any name can be compared.
std::u32string decodeFolded(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = decodeUtf8Step(text, i, &cp);
        if (length == 0) {
            cp = 0xDC00 + static_cast<unsigned char>(text[i]);  // a code point no decoded character uses
            length = 1;
        }
        out += foldLower(cp);
        i += length;
    }
    return out;
}

bool wildcardMatch(const std::u32string& name, const std::u32string& pattern)
{
    size_t n = 0, p = 0;
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

// True for a regular file, or also for a folder when folders are wanted (links are followed).
bool isListable(const std::string& path, bool directoriesToo)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || (directoriesToo && S_ISDIR(st.st_mode)));
}

std::string baseName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string joinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// A name for a temporary file beside the target (same folder, so the final rename stays on one
// file system). It starts with '.' so that listings of the folder's patterns ("SQL*.tmp") never
// see it.
std::string tempNameBeside(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return joinPath(parentDirectory(target), "." + baseName(target) + "." + std::to_string(::getpid()) + "-"
                                                 + std::to_string(seed ^ counter++) + ".tmp");
}

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kHeldTemporarySuffix = ".held.tmp";

// Creates a new, empty temporary file beside the target, after removing those earlier runs
// left for it; a held one (its writer holds it, held_file.h) is named as such.
int createTempBeside(const std::string& target, std::string& tempPath, bool held = false)
{
    removeLeftTemporariesOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = tempNameBeside(target);
        if (held)
            tempPath.replace(tempPath.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kHeldTemporarySuffix);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A held temporary file may be read by the group when its target may be, so that the accounts
// of a shared folder can ask whether its writer still holds it; an account that cannot read it
// leaves it alone. The rest of the target's access comes with the commit.
bool giveTemporaryMode(int fd, unsigned targetMode)
{
    const unsigned groupRead = targetMode & 0040u;
    return groupRead == 0 || ::fchmod(fd, kPrivateFileMode | groupRead) == 0;
}

// A new file without a name in the target's folder, open for writing; -1 with errno set when
// the folder's file system cannot make one (EOPNOTSUPP, EISDIR or EINVAL by the kernel's age).
int createUnnamedBeside(const std::string& target)
{
    return ::open(parentDirectory(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateFileMode);
}

// Gives the open file the name `path`, which must be free. Linking a descriptor directly is a
// privilege on older kernels; the descriptor's entry in /proc does the same for everyone.
bool linkDescriptor(int fd, const std::string& path)
{
    static std::atomic<bool> direct{true};
    if (direct && ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (direct && errno != ENOENT && errno != EPERM)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    direct = false;
    return true;
}

// Puts an unnamed file in place under `target`; a file already there is replaced as a rename
// replaces it, through a temporary name. errno is set on failure.
bool linkInPlace(int fd, const std::string& target)
{
    if (linkDescriptor(fd, target))
        return true;
    if (errno != EEXIST)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = tempNameBeside(target);
        if (!linkDescriptor(fd, temp)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (::rename(temp.c_str(), target.c_str()) == 0)
            return true;
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    errno = EEXIST;
    return false;
}

// How many files this process may open.
std::size_t openFilesLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 22 : static_cast<std::size_t>(limit.rlim_cur);
}

// How many unnamed files a batch keeps open at most, those it is putting in place included:
// half of the files this process may open, so that its other files (a database, its journal,
// a log) always find room.
std::size_t unnamedFilesLimit()
{
    return openFilesLimit() / 2;
}

// Whether the process still runs: signal 0 reaches it, or it exists but belongs to another user.
bool processRuns(long pid)
{
    return pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes the entry `name` of the open folder `directory` when removeLeftTemporary would.
bool removeLeftTemporaryAt(int folder, const std::string& directory, std::string_view name)
{
    if (isHeldTemporaryFile(name))
        return removeLeftFile(joinPath(directory.empty() ? "." : directory, std::string(name)), LeftBy::AnyAccount);
    const std::optional<long> pid = temporaryFileProcess(name);
    if (!pid || processRuns(*pid))
        return false;
    const std::string entry(name);
    struct stat info {};
    if (::fstatat(folder, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    return ::unlinkat(folder, entry.c_str(), 0) == 0;
}

bool copyContent(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(to, std::string_view(buffer, static_cast<size_t>(got))))
            return false;
    }
}

// Finishes a temporary file: mode, flush, rename over the target, close. The file stays open,
// and so held by a writer that holds it, until it has its target's name: a cleaner never finds
// it without its writer. Removes the temporary file on any failure and leaves errno set.
bool commitTemp(int fd, const std::string& tempPath, const std::string& target, int mode)
{
    bool ok = (mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok)
        ::unlink(tempPath.c_str());  // while still held
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        errno = savedErrno;
        return false;
    }
    syncDirectory(parentDirectory(target));
    return true;
}

std::string trashDirectory()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return joinPath(dataHome, "Trash");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return joinPath(home, ".local/share/Trash");
    return {};
}

// Percent-encodes a path for the "Path=" line of a trash record; '/' and the unreserved
// characters stay as they are.
std::string encodeTrashPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
            || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The n-th name tried in the trash for a file: "name.ext", "name.2.ext", "name.3.ext", ...
std::string trashCandidate(const std::string& name, int n)
{
    if (n == 1)
        return name;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name + "." + std::to_string(n);
    return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

}  // namespace

ExclusiveFile::~ExclusiveFile()
{
    close();
}

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool ExclusiveFile::open(const std::string& path, Access access, int* error)
{
    close();
    const int flags = access == Access::ReadOnly    ? O_RDONLY
                      : access == Access::ReadWrite ? O_RDWR
                                                    : O_RDWR | O_CREAT;
    const int fd = (flags & O_CREAT) != 0 ? openPrivateFile(path, flags) : ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        setError(error, errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void ExclusiveFile::close()
{
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor releases the lock
        fd_ = -1;
    }
}

bool canOpenExclusively(const std::string& path)
{
    ExclusiveFile probe;
    return probe.open(path, ExclusiveFile::Access::ReadOnly);
}

bool matchesFilePattern(std::string_view name, std::string_view pattern)
{
    const std::u32string foldedName = decodeFolded(name);
    if (wildcardMatch(foldedName, decodeFolded(pattern)))
        return true;
    if (pattern.size() >= 2 && pattern.ends_with(".*") && name.find('.') == std::string_view::npos)
        return wildcardMatch(foldedName, decodeFolded(pattern.substr(0, pattern.size() - 2)));
    return false;
}

std::vector<std::string> listMatchingFiles(const std::string& directory, std::string_view pattern,
                                           ListKind kind, int* error)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) {
        setError(error, errno);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !matchesFilePattern(name, pattern))
            continue;
        if (isListable(joinPath(directory, name), kind == ListKind::FilesAndDirectories))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    setError(error, 0);
    return names;
}

bool NoFileMatches(const std::string& pathPattern)
{
    if (pathPattern.empty())
        return false;
    const auto slash = pathPattern.rfind('/');
    const std::string name = slash == std::string::npos ? pathPattern : pathPattern.substr(slash + 1);
    if (name.empty())
        return true;
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : pathPattern.substr(0, slash);
    return listMatchingFiles(directory, name, ListKind::FilesAndDirectories).empty();
}

bool createDirectories(const std::string& path, int* error)
{
    if (path.empty() || isDirectory(path))
        return true;
    // Every missing level, from the outermost, is made private (or shared with the group of a
    // shared installation folder it lies in).
    const std::string parent = parentDirectory(path);
    if (parent != path && !createDirectories(parent, error))
        return false;
    return createPrivateFolder(path, error);
}

namespace {

// The mode, and the owner and group when they are kept, that the file replacing `path` gets.
struct Replacement {
    unsigned mode = 0;
    std::optional<std::pair<unsigned, unsigned>> owner;  // user and group
};

// What the file at `path` passes on to the one that replaces it, as ReplacedFile says: a regular
// file kept as it was passes its read, write and execute bits and its owner; any other passes
// keptFileMode (without others' access; the group's in a shared folder) and keptFileGroup (the
// shared folder's group, else its own); where nothing is, the new file gets the mode of a new
// file in its folder.
Replacement replacementOf(const std::string& path, ReplacedFile replaced)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0)
        return {newFileMode(parentDirectory(path)), std::nullopt};
    if (replaced == ReplacedFile::AsItWas && S_ISREG(existing.st_mode))
        return {existing.st_mode & 0777u, std::pair<unsigned, unsigned>(existing.st_uid, existing.st_gid)};
    const std::string directory = parentDirectory(path);
    return {keptFileMode(existing.st_mode & 07777, directory),
            std::pair<unsigned, unsigned>(static_cast<unsigned>(-1), keptFileGroup(existing.st_gid, directory))};
}

// Gives the temporary file that replaces `path` the owner and group of the file there (an owner
// of -1: the writer stays the owner), as far as this account may (a group it belongs to, any
// owner as the superuser); a change the system refuses leaves the account's own.
void giveOwner(int fd, const std::pair<unsigned, unsigned>& owner)
{
    if (::fchown(fd, owner.first, owner.second) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), owner.second);
}

// A new temporary file beside `path`, open for writing; -1 (and the error) when it cannot be made.
int openTempFor(const std::string& path, std::string& tempPath, int* error)
{
    const int fd = createTempBeside(path, tempPath);
    if (fd < 0)
        setError(error, errno);
    return fd;
}

}  // namespace

bool copyFile(const std::string& source, const std::string& target, int* error, ReplacedFile replaced)
{
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        setError(error, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(from);
        return false;
    }
    const std::string destination = isDirectory(target) ? joinPath(target, baseName(source)) : target;
    if (!createDirectories(parentDirectory(destination), error)) {
        ::close(from);
        return false;
    }
    std::string tempPath;
    const int to = createTempBeside(destination, tempPath);
    if (to < 0) {
        setError(error, errno);
        ::close(from);
        return false;
    }
    if (!copyContent(from, to)) {
        const int saved = errno;
        ::close(to);
        ::unlink(tempPath.c_str());
        ::close(from);
        setError(error, saved);
        return false;
    }
    ::close(from);
    // A copy the system makes keeps the source's mode less others' access (keptFileMode: the
    // group's read and write in a shared folder); a target the user chose keeps what it had, or
    // is made as a new file of its folder.
    unsigned mode = keptFileMode(st.st_mode & 07777, parentDirectory(destination));
    const Replacement replacement = replacementOf(destination, replaced);
    if (replaced == ReplacedFile::AsItWas)
        mode = replacement.mode;
    if (replacement.owner)
        giveOwner(to, *replacement.owner);  // before the mode, which a change of owner could narrow
    if (!commitTemp(to, tempPath, destination, static_cast<int>(mode))) {
        setError(error, errno);
        return false;
    }
    return true;
}

bool CopyFiles(const std::string& source, const std::string& target)
{
    return !source.empty() && !target.empty() && copyFile(source, target, nullptr, ReplacedFile::AsItWas);
}

std::optional<std::string> readWholeFile(const std::string& path)
{
    FileRead read = readRegularFile(path);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.content);
}

bool writeFileAtomically(const std::string& path, std::string_view data, int* error, ReplacedFile replaced)
{
    AtomicFileWriter file;
    return file.open(path, error, replaced) && file.write(data, error) && file.commit(error);
}

bool AtomicFileWriter::open(const std::string& path, int* error, ReplacedFile replaced)
{
    abandon();
    path_ = path;
    Replacement replacement = replacementOf(path, replaced);
    mode_ = replacement.mode;
    owner_ = std::move(replacement.owner);
    failed_ = 0;
    size_ = 0;
    // The temporary file is held while it is written, so a run that died is told from one that
    // still writes by its lock (removeUnheldTemporariesOf, left_temporaries.h).
    fd_ = makeHeldFile([this, &path] { return createTempBeside(path, tempPath_, true); }, tempPath_, true);
    if (fd_ >= 0 && giveTemporaryMode(fd_, mode_))
        return true;
    setError(error, errno);
    abandon();
    return false;
}

bool AtomicFileWriter::write(std::string_view data, int* error)
{
    if (fd_ < 0) {
        setError(error, failed_ ? failed_ : EBADF);
        return false;
    }
    if (failed_ == 0 && !writeAll(fd_, data))
        failed_ = errno;
    if (failed_ == 0) {
        size_ += data.size();
        return true;
    }
    setError(error, failed_);
    return false;
}

bool AtomicFileWriter::truncate(std::uint64_t size, int* error)
{
    if (fd_ < 0 || failed_ != 0) {
        setError(error, failed_ ? failed_ : EBADF);
        return false;
    }
    if (size >= size_)
        return true;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
        failed_ = errno;
        setError(error, failed_);
        return false;
    }
    size_ = size;
    return true;
}

bool AtomicFileWriter::prepend(std::string_view head, int* error)
{
    if (fd_ < 0 || failed_ != 0) {
        setError(error, failed_ ? failed_ : EBADF);
        return false;
    }
    std::string headedPath;
    const int headed =
        makeHeldFile([this, &headedPath] { return createTempBeside(path_, headedPath, true); }, headedPath, true);
    if (headed < 0) {
        failed_ = errno;
        setError(error, failed_);
        return false;
    }
    const int rest = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (rest < 0 || !giveTemporaryMode(headed, mode_) || !writeAll(headed, head) || !copyContent(rest, headed)) {
        failed_ = errno;
        if (rest >= 0)
            ::close(rest);
        ::unlink(headedPath.c_str());  // while still held
        ::close(headed);
        setError(error, failed_);
        return false;
    }
    ::close(rest);
    abandon();
    fd_ = headed;
    tempPath_ = std::move(headedPath);
    size_ += head.size();
    return true;
}

bool AtomicFileWriter::commit(int* error)
{
    if (fd_ < 0 || failed_ != 0) {
        setError(error, failed_ ? failed_ : EBADF);
        abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    // Before the mode, which a change of owner could narrow.
    if (owner_)
        giveOwner(fd, *owner_);
    if (!commitTemp(fd, tempPath_, path_, static_cast<int>(mode_))) {
        setError(error, errno);
        return false;
    }
    return true;
}

void AtomicFileWriter::abandon()
{
    if (fd_ < 0)
        return;
    ::unlink(tempPath_.c_str());  // while still held
    ::close(fd_);
    fd_ = -1;
}

std::size_t allowManyOpenFiles()
{
    constexpr rlim_t kWanted = 65536;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWanted
        && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(limit.rlim_max, kWanted);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    return openFilesLimit();
}

AtomicFileBatch::AtomicFileBatch() : heldLimit_(unnamedFilesLimit())
{
}

AtomicFileBatch::~AtomicFileBatch()
{
    commit();
}

bool AtomicFileBatch::add(const std::string& path, std::string_view data, int* error)
{
    return addNamed(path, data, replacementOf(path, ReplacedFile::OwnAccess).mode, error);
}

bool AtomicFileBatch::addWithMode(const std::string& path, std::string_view data, unsigned mode, int* error)
{
    if (held_ + heldInBackground_ >= heldLimit_)
        return addNamed(path, data, mode, error);
    const int fd = createUnnamedBeside(path);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == EMFILE || errno == ENFILE)
            return addNamed(path, data, mode, error);
        setError(error, errno);
        return false;
    }
    if (!writeAll(fd, data) || !giveMode(fd, path, mode)) {
        setError(error, errno);
        ::close(fd);
        return false;
    }
    keep(path, Pending{fd, {}});
    return true;
}

bool AtomicFileBatch::addNamed(const std::string& path, std::string_view data, unsigned mode, int* error)
{
    std::string tempPath;
    const int fd = openTempFor(path, tempPath, error);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, data) && giveMode(fd, path, mode);
    const int saved = errno;
    if (::close(fd) != 0 || !ok) {
        ::unlink(tempPath.c_str());
        setError(error, ok ? errno : saved);
        return false;
    }
    keep(path, Pending{-1, std::move(tempPath)});
    return true;
}

void AtomicFileBatch::keep(const std::string& path, Pending written)
{
    const bool unnamed = written.fd >= 0;
    const auto [it, inserted] = pending_.try_emplace(path, std::move(written));
    if (!inserted) {
        if (it->second.fd >= 0)
            --held_;
        drop(it->second);
        it->second = std::move(written);
    }
    if (unnamed)
        ++held_;
}

bool AtomicFileBatch::giveMode(int fd, const std::string& path, unsigned mode)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = std::string_view(path).substr(0, slash == std::string::npos ? 0 : slash);
    if (!createdModeKnown_ || folder != createdModeFolder_) {
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            return false;
        createdModeFolder_.assign(folder);
        createdMode_ = made.st_mode & 07777;
        createdModeKnown_ = true;
    }
    return mode == createdMode_ || ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

void AtomicFileBatch::drop(Pending& pending)
{
    if (pending.fd >= 0) {
        ::close(pending.fd);
        pending.fd = -1;
    } else {
        ::unlink(pending.temp.c_str());
    }
}

void AtomicFileBatch::cancel(const std::string& path)
{
    awaitBackground();
    if (const auto it = pending_.find(path); it != pending_.end()) {
        if (it->second.fd >= 0)
            --held_;
        drop(it->second);
        pending_.erase(it);
    }
}

bool AtomicFileBatch::commit(int* error)
{
    return putInPlace(true, error);
}

bool AtomicFileBatch::commitLeavingFoldersUnflushed(int* error)
{
    return putInPlace(false, error);
}

void AtomicFileBatch::commitInBackground()
{
    awaitBackground();
    if (pending_.empty())
        return;
    inBackground_ = std::exchange(pending_, {});
    heldInBackground_ = std::exchange(held_, 0);
    try {
        background_ = std::thread([this] { placed_ = place(std::move(inBackground_)); });
    } catch (const std::system_error&) {
        // No thread to be had: the files are put in place here.
        placed_ = place(std::exchange(inBackground_, {}));
        heldInBackground_ = 0;
        keepPlaced();
    }
}

void AtomicFileBatch::awaitBackground()
{
    if (!background_.joinable())
        return;
    background_.join();
    inBackground_.clear();
    heldInBackground_ = 0;
    keepPlaced();
}

void AtomicFileBatch::keepPlaced()
{
    Placed placed = std::exchange(placed_, {});
    if (unreported_ == 0)
        unreported_ = placed.failure;
    noteNamedInto(std::move(placed.folders));
}

void AtomicFileBatch::noteNamedInto(std::vector<std::string> folders)
{
    for (std::string& dir : folders) {
        if (std::find(unflushedFolders_.begin(), unflushedFolders_.end(), dir) == unflushedFolders_.end())
            unflushedFolders_.push_back(std::move(dir));
    }
}

bool AtomicFileBatch::reportFailure(int failure, int* error)
{
    const int reported = unreported_ != 0 ? std::exchange(unreported_, 0) : failure;
    if (reported == 0)
        return true;
    setError(error, reported);
    return false;
}

AtomicFileBatch::Placed AtomicFileBatch::place(Files files)
{
    Placed placed;
    // One flush of the whole file system instead of one per file; where the system refuses it,
    // each file is flushed on its own.
    bool flushed = false;
    if (!files.empty()) {
        const int folder = ::open(parentDirectory(files.begin()->first).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        flushed = folder >= 0 && ::syncfs(folder) == 0;
        if (folder >= 0)
            ::close(folder);
    }
    for (auto& [target, written] : files) {
        bool ok = placed.failure == 0;
        if (ok && !flushed) {
            const int fd = written.fd >= 0 ? written.fd : ::open(written.temp.c_str(), O_RDONLY | O_CLOEXEC);
            ok = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0 && fd != written.fd)
                ::close(fd);
        }
        ok = ok && (written.fd >= 0 ? linkInPlace(written.fd, target) : ::rename(written.temp.c_str(), target.c_str()) == 0);
        if (!ok && placed.failure == 0)
            placed.failure = errno;
        if (!ok || written.fd >= 0)
            drop(written);  // an unnamed file is closed once it has its name
        if (!ok)
            continue;
        std::string dir = parentDirectory(target);
        if (std::find(placed.folders.begin(), placed.folders.end(), dir) == placed.folders.end())
            placed.folders.push_back(std::move(dir));
    }
    return placed;
}

bool AtomicFileBatch::putInPlace(bool flushFolders, int* error)
{
    awaitBackground();
    Placed placed = place(std::exchange(pending_, {}));
    held_ = 0;
    noteNamedInto(std::move(placed.folders));
    if (flushFolders) {
        for (const std::string& dir : unflushedFolders_)
            syncDirectory(dir);
        unflushedFolders_.clear();
    }
    return reportFailure(placed.failure, error);
}

std::string createTemporaryFileBeside(const std::string& target, int* error)
{
    std::string tempPath;
    const int fd = createTempBeside(target, tempPath);
    if (fd < 0 || ::fchmod(fd, newFileMode(parentDirectory(target))) != 0) {
        setError(error, errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(tempPath.c_str());
        }
        return {};
    }
    ::close(fd);
    return tempPath;
}

std::optional<long> temporaryFileProcess(std::string_view name)
{
    // "." + target name + "." + pid + "-" + counter + ".tmp"; the target name is not empty.
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix))
        return std::nullopt;
    name.remove_suffix(kSuffix.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 2)
        return std::nullopt;
    const std::string_view tail = name.substr(dot + 1);
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || !allDigits(tail.substr(dash + 1)))
        return std::nullopt;
    const std::string_view digits = tail.substr(0, dash);
    if (!allDigits(digits) || digits.size() > 9 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    const long pid = std::stol(std::string(digits));
    if (pid <= 0)
        return std::nullopt;
    return pid;
}

bool isHeldTemporaryFile(std::string_view name)
{
    if (!name.ends_with(kHeldTemporarySuffix))
        return false;
    name.remove_suffix(kHeldTemporarySuffix.size());
    return temporaryFileProcess(std::string(name) + std::string(kTemporarySuffix)).has_value();
}

bool removeLeftTemporary(const std::string& directory, std::string_view name)
{
    const int folder = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool removed = removeLeftTemporaryAt(folder, directory, name);
    ::close(folder);
    return removed;
}

std::size_t removeLeftTemporaries(const std::string& directory)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && removeLeftTemporaryAt(::dirfd(dir), directory, entry->d_name))
            ++removed;
    }
    ::closedir(dir);
    noteLeftTemporariesRemoved(directory.empty() ? "." : directory);
    return removed;
}

bool moveToTrash(const std::string& path, int* error)
{
    if (path.empty()) {
        setError(error, EINVAL);
        return false;
    }
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    struct stat st {};
    if (ec || ::lstat(absolute.c_str(), &st) != 0) {
        setError(error, ec ? ec.value() : errno);
        return false;
    }
    const std::string trash = trashDirectory();
    if (trash.empty()) {
        setError(error, ENOENT);
        return false;
    }
    const std::string filesDir = joinPath(trash, "files");
    const std::string infoDir = joinPath(trash, "info");
    if (!createDirectories(parentDirectory(trash), error))
        return false;
    for (const auto& dir : {trash, filesDir, infoDir}) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            setError(error, errno);
            return false;
        }
    }

    const SystemTime now = localTimeNow();
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    const std::string record = "[Trash Info]\nPath=" + encodeTrashPath(absolute) + "\nDeletionDate=" + date + "\n";

    const std::string name = baseName(absolute);
    for (int n = 1; n <= 10000; ++n) {
        const std::string candidate = trashCandidate(name, n);
        const std::string infoPath = joinPath(infoDir, candidate + ".trashinfo");
        // Creating the record exclusively reserves the name against other programs trashing now.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setError(error, errno);
            return false;
        }
        struct stat taken {};
        const std::string trashedPath = joinPath(filesDir, candidate);
        if (::lstat(trashedPath.c_str(), &taken) == 0) {  // an orphan without record: keep it
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        const bool written = writeAll(fd, record) && ::fsync(fd) == 0;
        int saved = errno;
        ::close(fd);
        if (written && ::rename(absolute.c_str(), trashedPath.c_str()) == 0)
            return true;
        if (written)
            saved = errno;
        ::unlink(infoPath.c_str());
        setError(error, saved);
        return false;
    }
    setError(error, EEXIST);
    return false;
}

bool RecycleFiles(const std::string& path)
{
    return !path.empty() && moveToTrash(path);
}

std::optional<std::int64_t> lastWriteTimeNs(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

std::optional<double> lastWriteTimeOle(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return oleDateFromTimeT(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::optional<std::uint64_t> fileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool pathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string parentDirectory(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    path = path.substr(0, slash);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path.empty() ? "/" : std::string(path);
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

}  // namespace win
