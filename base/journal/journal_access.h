// Which journal files an account's upload takes. In a journal folder of one account, only that
// account's files. In a journal folder that the accounts of an installation share (its group may
// read, write and enter it, others may not: platform/win/file_modes.h), every account writes its
// journal files for the installation's group (0660, the folder's group), so any account's upload
// runs the journal files of all of them in the folder's order, with the checks every file gets.
// A file of another account that is not the installation's (an earlier version wrote it for its
// own account alone, 0600) stays for that account, and the replay stops before it.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace journal {

struct JournalAccess {
    uid_t account = 0;   // the running account
    bool shared = false;  // the folder is shared by its group
    gid_t group = 0;     // the folder's group, when shared

    // True when this account's upload may run, set aside and delete the file of this status: a
    // file of its own, or in a shared folder a file of the folder's group that the group may
    // read and write and others may not touch.
    bool takes(const struct stat& status) const;
    // Of the file at the path, read without following a link; false when it cannot be read.
    bool takes(const std::string& path) const;
    // True when the file of this status is this account's own and, in a shared folder, still
    // closed to the installation's group (written by an earlier version).
    bool closedToGroup(const struct stat& status) const;
};

// The access of the running account to the journal folder, looked at once.
JournalAccess journalAccessOf(const std::string& directory);

// Opens this account's own journal file in a shared folder to the installation's group (the
// folder's group, 0660), so every account's upload takes it. True when it is open to the group
// now (or the folder is no shared one); false with errno when its mode or group cannot be set.
bool openToGroup(const JournalAccess& access, const std::string& path);

}  // namespace journal
