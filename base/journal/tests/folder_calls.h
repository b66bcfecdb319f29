// Test support: the journal folder as the C library's calls reach it, watched and refused. The one
// test program that includes this header gets these definitions in place of the library's own
// (they forward to it), so the code under test runs unchanged:
// - a folder that stops taking files: from a given rename into it on, every rename into it and
//   every removal in it fails with EACCES, until it takes files again;
// - the entries read from folder listings, counted;
// - a process that ends (exit status 0) as the n-th rename into the folder begins: a journal
//   file's naming (renameat2), or the naming of a batch's record (rename).
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace journaltest::folder {

inline std::string watched;                    // the folder, ending in '/'
inline std::atomic<int> renamesTaken{-1};      // renames into it still taken; -1: all
inline std::atomic<bool> refusing{false};
inline std::atomic<long> entriesRead{0};       // of every listing
inline std::atomic<int> endAtFileName{-1};     // journal files named before the process ends; -1: never
inline std::atomic<int> endAtRecordName{-1};   // records named before the process ends; -1: never

inline bool inWatched(const char* path)
{
    return path && !watched.empty() && std::string(path).rfind(watched, 0) == 0;
}

// Ends the process when the count of such renames ran out.
inline void endAt(std::atomic<int>& count, const char* to)
{
    if (inWatched(to) && count >= 0 && count-- == 0)
        ::_exit(0);
}

// The folder takes no file from the next `taken` renames on (0: from now on).
inline void refuseAfter(int taken)
{
    refusing = taken == 0;
    renamesTaken = taken;
}
inline void takeFilesAgain()
{
    refusing = false;
    renamesTaken = -1;
}

inline bool refuseRename(const char* to)
{
    if (!inWatched(to))
        return false;
    if (!refusing && renamesTaken >= 0 && renamesTaken-- == 0)
        refusing = true;
    return refusing;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace journaltest::folder

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    journaltest::folder::endAt(journaltest::folder::endAtFileName, to);
    if (journaltest::folder::refuseRename(to)) {
        errno = EACCES;
        return -1;
    }
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const Real next = journaltest::folder::real<Real>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    if (std::string(to ? to : "").find("/.batch-") != std::string::npos)
        journaltest::folder::endAt(journaltest::folder::endAtRecordName, to);
    using Real = int (*)(const char*, const char*);
    static const Real next = journaltest::folder::real<Real>("rename");
    return next(from, to);
}

extern "C" int unlink(const char* path) noexcept
{
    if (journaltest::folder::refusing && journaltest::folder::inWatched(path)) {
        errno = EACCES;
        return -1;
    }
    using Real = int (*)(const char*);
    static const Real next = journaltest::folder::real<Real>("unlink");
    return next(path);
}

extern "C" struct dirent* readdir(DIR* dir)
{
    using Real = struct dirent* (*)(DIR*);
    static const Real next = journaltest::folder::real<Real>("readdir");
    struct dirent* entry = next(dir);
    if (entry)
        ++journaltest::folder::entriesRead;
    return entry;
}
