// The access modes of what the system creates. Every file that can hold a record, a hash or a
// setting, and every folder the system makes, gives the other users of the machine no access at
// all. The group of such a file or folder gets the owner's access only where it is made in a
// folder shared by an installation that several accounts use: a folder its group may read,
// write and enter while others may not (0770, 2770). Anywhere else only the owner has access.
#pragma once

#include <string>

namespace win {

inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kSharedFileMode = 0660;
inline constexpr unsigned kPrivateFolderMode = 0700;
inline constexpr unsigned kSharedFolderMode = 0770;

// True when the folder is shared by its group as said above.
bool isSharedFolder(const std::string& directory);

// The mode of a new file in the folder: 0660 in a shared folder, else 0600.
unsigned newFileMode(const std::string& directory);
// The mode of a new folder in the parent: 0770 in a shared folder (keeping its set-group-id bit,
// so the group stays the installation's), else 0700.
unsigned newFolderMode(const std::string& parent);

// A mode kept from an existing file with every access of others, and the set-id bits, removed.
constexpr unsigned withoutOthersAccess(unsigned mode)
{
    return mode & 0770u;
}

// The mode a file of the system's own keeps when it is replaced, copied or opened again in the
// folder: the owner's and group's part of its mode; in a shared folder the group may always read
// and write it, so a file one account made is never closed to another account of the
// installation, whichever made it first or rewrote it last.
unsigned keptFileMode(unsigned mode, const std::string& directory);

// The group a file of the system's own is given when it replaces one in the folder: in a shared
// folder the folder's group (the installation's), elsewhere the group of the file it replaces,
// so the accounts that read it through its group still do after any account rewrote it. Given
// as far as the writing account may (a group it belongs to); else it stays the writer's.
unsigned keptFileGroup(unsigned group, const std::string& directory);

// Gives the open file that replaces a file with `replacedMode` and `replacedGroup` in the folder
// keptFileGroup, then keptFileMode. False with errno when the mode cannot be set.
bool giveKeptAccess(int fd, unsigned replacedMode, unsigned replacedGroup, const std::string& directory);

// The mode an existing folder of the system's data is brought to: a folder its group may read,
// write and enter (a shared installation's) keeps that and its set-group-id bit; any other
// access than the owner's is removed.
constexpr unsigned tightenedFolderMode(unsigned mode)
{
    return (mode & 070u) == 070u ? (mode & 02770u) : (mode & 0700u);
}

// Opens the file with the flags (O_CREAT and O_EXCL are decided here): a missing file is
// created with exactly newFileMode of its folder, whatever the umask; an existing file of this
// user is brought to keptFileMode (no access of others; the group's in a shared folder). -1
// with errno on failure.
int openPrivateFile(const std::string& path, int flags);

// Creates a new file that must not exist yet (O_CREAT | O_EXCL, a link under the name is not
// followed) with exactly newFileMode of its folder, whatever the umask, and opens it with the
// flags. -1 with errno on failure (EEXIST when something is there).
int createNewFile(const std::string& path, int flags);

// Creates an empty file with exactly newFileMode of its folder when nothing is at the path; an
// existing file of this user is only brought to keptFileMode. For files another library opens
// and would otherwise create with its own mode, such as a database: no descriptor of the file
// is opened or closed under its name, so the library's POSIX locks in this process stay intact.
// False with errno in *error on failure.
bool createPrivateFile(const std::string& path, int* error = nullptr);

// Creates one folder (its parent must exist) with newFolderMode of the parent, whatever the
// umask; an existing folder is no error and keeps its mode. False with errno in *error.
bool createPrivateFolder(const std::string& path, int* error = nullptr);

// Creates the folder with every missing level as createDirectories does (files.h); an existing
// folder of this user is brought to tightenedFolderMode. For the folders that hold the programs'
// records, journals and logs, which an older installation or build made readable by everyone.
bool createDataFolder(const std::string& path, int* error = nullptr);

}  // namespace win
