// Listing, validating and ordering the journal directory, and the rejected folder.
#include "upload/journal_listing.h"

#include "base/journal/journal_names.h"
#include "platform/win/file_modes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <cstdio>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upload {

namespace {

std::string withSlash(const std::string& directory)
{
    if (directory.empty() || directory.back() == '/')
        return directory;
    return directory + '/';
}

}  // namespace

JournalListing listJournal(const std::string& directory, const std::atomic<bool>* cancel)
{
    JournalListing listing;
    const std::string dir = withSlash(directory);
    std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.c_str()), closedir);
    if (!handle) {
        if (errno != ENOENT)
            listing.error = std::strerror(errno);
        return listing;
    }
    while (const dirent* entry = readdir(handle.get())) {
        if (cancel && cancel->load()) {
            listing.cancelled = true;
            break;
        }
        const std::string name = entry->d_name;
        if (!journal::isJournalCandidate(name))
            continue;
        std::string path = dir + name;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            // A file system that does not tell the kind in the directory.
            struct stat st {};
            if (fstatat(dirfd(handle.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone since it was listed
            regular = S_ISREG(st.st_mode);
        }
        std::optional<std::string> number = journal::journalCounterTextOf(name);
        if (!regular)
            listing.strays.push_back({name, std::move(path), "not a regular file"});
        else if (!number)
            listing.strays.push_back({name, std::move(path), "not a journal file name"});
        else
            listing.files.push_back({name, std::move(path), std::move(*number), 0});
    }
    // Equal counters (leading zeros, case) are ordered by the last-write time: only those files
    // are looked at.
    std::sort(listing.files.begin(), listing.files.end(), [](const JournalFile& a, const JournalFile& b) {
        return journal::compareJournalCounters(a.number, b.number) < 0;
    });
    for (std::size_t i = 0; i + 1 < listing.files.size(); ++i) {
        std::size_t end = i + 1;
        while (end < listing.files.size() &&
               journal::compareJournalCounters(listing.files[i].number, listing.files[end].number) == 0)
            ++end;
        for (std::size_t k = i; end - i > 1 && k < end; ++k) {
            struct stat st {};
            if (fstatat(dirfd(handle.get()), listing.files[k].name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                listing.files[k].lastWriteNs = nanosecondsOf(st.st_mtim);
        }
        i = end - 1;
    }
    sortJournalFiles(listing.files);
    std::sort(listing.strays.begin(), listing.strays.end(),
              [](const StrayFile& a, const StrayFile& b) { return a.name < b.name; });
    return listing;
}

void sortJournalFiles(std::vector<JournalFile>& files)
{
    std::sort(files.begin(), files.end(), [](const JournalFile& a, const JournalFile& b) {
        if (const int byNumber = journal::compareJournalCounters(a.number, b.number); byNumber != 0)
            return byNumber < 0;
        if (a.lastWriteNs != b.lastWriteNs)
            return a.lastWriteNs < b.lastWriteNs;
        return a.name < b.name;
    });
}

std::string rejectedDirectory(const std::string& journalDirectory)
{
    return withSlash(journalDirectory) + kRejectedFolder + '/';
}

namespace {

// Gives a moved file the mode of a new file of the rejected folder (0600, or 0660 in a folder its
// group shares; a folder moved there the folder's). A link has no mode of its own. Empty, or why
// the mode stays (only the owner may change it).
std::string giveFolderMode(const std::string& folder, const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return {};
    const mode_t mode = S_ISDIR(st.st_mode) ? win::newFolderMode(folder) : win::newFileMode(folder);
    if ((st.st_mode & 07777) == mode || ::chmod(path.c_str(), mode) == 0)
        return {};
    char kept[8];
    std::snprintf(kept, sizeof kept, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("its mode stays ") + kept + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> moveToRejected(const std::string& journalDirectory, const std::string& path,
                                          const std::string& name, std::string* error)
{
    const std::string target = rejectedDirectory(journalDirectory);
    if (int failure = 0; !win::createPrivateFolder(target, &failure)) {
        if (error)
            *error = std::strerror(failure);
        return std::nullopt;
    }
    // A file the program did not write (any name beginning with SQL) may come with any mode.
    const auto moved = [error, &target](std::string candidate) {
        if (std::string kept = giveFolderMode(target, candidate); !kept.empty() && error)
            *error = std::move(kept);
        return candidate;
    };
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const std::string candidate = target + name + (attempt == 0 ? "" : "." + std::to_string(attempt));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return moved(candidate);
        if (errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: only this program writes the folder.
            struct stat st {};
            if (lstat(candidate.c_str(), &st) == 0)
                continue;
            if (rename(path.c_str(), candidate.c_str()) == 0)
                return moved(candidate);
        }
        if (errno != EEXIST) {
            if (error)
                *error = std::strerror(errno);
            return std::nullopt;
        }
    }
    if (error)
        *error = "no free name in the rejected folder";
    return std::nullopt;
}

}  // namespace upload
