// The install and uninstall procedures and the backup file.
#include "syncctl/palmsync/core/palm_install.h"

#include "conduit/conduit_record.h"
#include "conduit/rights/palm_sync_user.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace palmsync {

namespace {
// Registers our conduit in place of whatever the conduit manager holds for a creator id, and
// undoes that later. InstallConduit hands another application's record to SaveBackup before
// removing it. UninstallConduit goes on only when the registered path is ours, then picks a file
// with BackupToRestore, checks it with ReadBackup and registers its record again. Both reach the
// user and the log through InstallUi, and the manager's result codes decide which box or question
// appears.
constexpr int kNoConduit = -1003;
constexpr int kInvalidCreator = -1012;

// The conduit path of a record, empty when the record does not read.
std::string conduitPathOf(const std::vector<std::uint8_t>& record)
{
    conduit::ConduitRecordFields fields;
    std::string error;
    // The parse error is dropped because the callers only compare the path.
    return conduit::ParseConduitRecord(record, fields, error) ? fields.conduitPath : std::string();
}
}  // namespace

std::string BackupToRestore(const InstallPlace& place)
{
    struct stat st {};
    const std::string former = place.FormerBackupPath();
    // The former file is chosen only when the account's path is known to be absent (ENOENT). After
    // any other lstat error the account's path is kept, so that ReadBackup reports the real
    // problem. The owner test passes over a backup that another account left in the shared program
    // folder. lstat looks at a link itself, so even a dangling link counts as present.
    if (::lstat(place.BackupPath().c_str(), &st) != 0 && errno == ENOENT && ::lstat(former.c_str(), &st) == 0 &&
        st.st_uid == ::geteuid())
        return former;
    return place.BackupPath();
}

const char* RemoveErrorName(int result)
{
    switch (result) {
    case -1012: return "ERR_INVALID_CREATOR_ID";
    case -1006: return "ERR_REGISTRY_ACCESS";
    case -1003: return "ERR_NO_CONDUIT";
    case -1002: return "ERR_UNABLE_TO_DELETE";
    // Also covers 0, which the callers treat as a failed removal because nothing was removed.
    default: return "unknown error";
    }
}

bool SaveBackup(const std::string& path, const std::vector<std::uint8_t>& record)
{
    if (record.empty() || !win::createDataFolder(win::parentDirectory(path)))
        return false;
    // Fails when a backup is already there, so the record saved first survives repeated installs.
    const int fd = win::createNewFile(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    const bool closed = ::close(fd) == 0;
    // A short write or a failed close deletes the partial file. Left in place, it would block
    // later backups, since the file is created only when missing.
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

SavedRecord ReadBackup(const std::string& path, const std::string& creator)
{
    SavedRecord saved;
    // Sets the problem and the log text together for each refusal. The record is still empty then,
    // because it is filled only after the last check.
    const auto refuse = [&](BackupProblem problem, const std::string& why) {
        saved.problem = problem;
        saved.logText = path + " " + why;
        return saved;
    };
    // A link under the name is not followed, and nothing but a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // The type is tested on the open descriptor, not on the path, so it holds for the very file
    // that is read. O_NONBLOCK keeps the open from waiting on a pipe under that name.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // 0 marks a file that did open but was turned down; the choice below then makes it Folder
        // or NotAFile.
        saved.error = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        if (saved.error == ENOENT)
            return refuse(BackupProblem::Missing, win::readProblemText(win::ReadProblem::Missing));
        // A folder opens read-only without an error and is recognised by S_ISDIR, while a link
        // fails with ELOOP and ends as Unreadable. When the open failed, st is still zeroed, so
        // the S_ISDIR test is false.
        saved.readProblem = saved.error == EACCES || saved.error == EPERM ? win::ReadProblem::NoAccess
                            : S_ISDIR(st.st_mode)                         ? win::ReadProblem::Folder
                            : saved.error == 0                            ? win::ReadProblem::NotAFile
                                                                          : win::ReadProblem::Unreadable;
        return refuse(BackupProblem::Unreadable, win::readProblemText(saved.readProblem, saved.error));
    }
    win::FileRead file = win::readOpenFile(fd, {conduit::kConduitRecordBlock, true});
    ::close(fd);
    if (file.problem == win::ReadProblem::TooLarge)
        return refuse(BackupProblem::TooLarge, "is larger than a conduit record");
    if (!file.ok()) {
        saved.readProblem = file.problem;
        saved.error = file.error;
        return refuse(BackupProblem::Unreadable, win::readProblemText(file));
    }
    std::vector<std::uint8_t> bytes(file.content.begin(), file.content.end());
    conduit::ConduitRecordFields fields;
    std::string error;
    if (!conduit::ParseConduitRecord(bytes, fields, error))
        return refuse(BackupProblem::NotARecord, "holds no conduit record: " + error);
    // Install takes the block alone, without a creator argument, so a record for another id has to
    // be caught here.
    if (fields.creator != creator) {
        saved.detail = fields.creator;
        return refuse(BackupProblem::OtherCreator, "holds the record of another creator id: " + fields.creator);
    }
    // Unlike the open above, stat follows links, so a library reached through a symbolic link is
    // accepted.
    if (fields.conduitPath.empty() || fields.conduitPath.front() != '/' || ::stat(fields.conduitPath.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        saved.detail = fields.conduitPath;
        return refuse(BackupProblem::LibraryGone, "names a conduit library that is not there: " + fields.conduitPath);
    }
    // The backup holds only the bytes in use, and Install passes a pointer without a length. A
    // 300-byte record is therefore padded with zeros to the full block, so that reading the whole
    // block stays inside the buffer.
    bytes.resize(conduit::kConduitRecordBlock, 0);  // handed over as the whole zeroed block
    saved.record = std::move(bytes);
    return saved;
}

// Works in the order look up, save, remove, install. After a failed step Yes carries on towards
// the install, while No and Cancel both end the procedure; PalmSyncUserID has already been written
// by then.
void InstallConduit(const ConduitManager& manager, const InstallPlace& place, std::uint32_t userId, const InstallUi& ui)
{
    const std::string& creator = place.creator;
    if (place.productKeyWritable)
        conduit::WritePalmSyncUserId(place.productKey, userId);

    std::vector<std::uint8_t> found;
    const int got = manager.GetByCreator(creator, found);
    if (got == 0) {
        // Our own record is never taken for the other application's.
        if (!conduit::SameConduitPath(conduitPathOf(found), place.ConduitPath()) && SaveBackup(place.BackupPath(), found))
            ui.log("InstallPalmSync::InstallConduit - old configuration saved in file RestoreConduitAddr.BAK", 4);
        const int removed = manager.Remove(creator);
        // A successful result is a count, so 0 is a failure just like the negative codes.
        if (removed < 1) {
            ui.log(std::string("InstallPalmSync::InstallConduit - CmRemoveConduitByCreatorID failed: ") +
                       RemoveErrorName(removed),
                   1);
            if (!ui.ask(BoxKind::YesNoCancel, "syncpalm_caption_install", "syncpalm_errordelconduit"))
                return;
        }
    } else if (got == kNoConduit) {
        // Nothing registered is no obstacle to installing, so this case is logged without a
        // question.
        ui.log("InstallPalmSync::InstallConduit - CmGetConduitByCreator failed: NO CONDUIT", 1);
    } else if (got == kInvalidCreator) {
        ui.log("InstallPalmSync::InstallConduit - CmGetConduitByCreator failed: INVALID CREATOR ID", 1);
        if (!ui.ask(BoxKind::YesNoCancel, "syncpalm_caption_install", "syncpalm_errorinvcreat"))
            return;
    } else {
        ui.log("InstallPalmSync::InstallConduit - CmGetConduitByCreator failed", 1);
        if (!ui.ask(BoxKind::YesNoCancel, "syncpalm_caption_install", "syncpalm_errorgetconduit"))
            return;
    }

    const std::vector<std::uint8_t> record = conduit::BuildConduitRecord(creator, place.ConduitPath());
    // An empty record could not be built and gets the same warning as one the manager refuses.
    if (!record.empty() && manager.Install(record) == 0) {
        ui.ask(BoxKind::Information, "syncpalm_caption_install", "syncpalm_okinstconduit");
    } else {
        ui.log("InstallPalmSync::InstallConduit - CmInstallConduit failed", 1);
        ui.ask(BoxKind::Warning, "syncpalm_caption_install", "syncpalm_errorinstconduit");
    }
}

// Our conduit is removed before the backup is read, so a backup that cannot be restored does not
// stop the removal.
void UninstallConduit(const ConduitManager& manager, const InstallPlace& place, const InstallUi& ui)
{
    const std::string& creator = place.creator;
    std::vector<std::uint8_t> found;
    const int got = manager.GetByCreator(creator, found);
    if (got == kInvalidCreator)
        ui.log("InstallPalmSync::UninstallConduit - CmGetConduitByCreator failed: INVALID CREATOR ID", 1);
    else if (got == kNoConduit)
        ui.log("InstallPalmSync::UninstallConduit - CmGetConduitByCreator failed: NO CONDUIT", 1);
    else if (got != 0)
        ui.log("InstallPalmSync::UninstallConduit - CmGetConduitByCreator failed", 1);
    // The result is tested first, so the record is parsed only after a successful lookup.
    if (got != 0 || !conduit::SameConduitPath(conduitPathOf(found), place.ConduitPath())) {
        // Not ours: nothing is removed, and the saved record stays for a later removal.
        ui.ask(BoxKind::Ok, "syncpalm_caption_remove", "syncpalm_errnoqortarvo");
        return;
    }
    const int removed = manager.Remove(creator);
    if (removed < 1) {
        ui.log(std::string("InstallPalmSync::UninstallConduit - CmRemoveConduitByCreatorID failed: ") +
                   RemoveErrorName(removed),
               1);
        if (!ui.ask(BoxKind::YesNoCancel, "syncpalm_caption_remove", "syncpalm_errremqortarvo"))
            return;
    }
    const std::string backup = BackupToRestore(place);
    const SavedRecord saved = ReadBackup(backup, creator);
    if (!saved.ok()) {
        // Calling an empty std::function would throw, so the general box stands in when
        // backupNotRestored is not set.
        ui.log("InstallPalmSync::UninstallConduit - " + saved.logText, 1);
        // Only a missing file means nothing was saved; a file that is there is named with why
        // it was not put back, and stays.
        if (saved.problem == BackupProblem::Missing || !ui.backupNotRestored)
            ui.ask(BoxKind::Ok, "syncpalm_caption_remove", "syncpalm_errnorestore");
        else
            ui.backupNotRestored(backup, saved);
        return;
    }
    ui.log("InstallPalmSync::UninstallConduit - old configuration read from file RestoreConduitAddr.BAK", 4);
    if (manager.Install(saved.record) == 0) {
        ui.ask(BoxKind::Information, "syncpalm_caption_remove", "syncpalm_okremove");
        // Deleted only after the manager accepted the record. With the file gone, a later install
        // can save a new one.
        std::remove(backup.c_str());
    } else {
        ui.log("InstallPalmSync::UninstallConduit - CmInstallConduit failed", 1);
        ui.ask(BoxKind::Warning, "syncpalm_caption_remove", "syncpalm_errrestore");
    }
}

}  // namespace palmsync
