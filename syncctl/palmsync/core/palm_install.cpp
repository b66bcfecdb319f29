// The install and uninstall procedures and the backup file.
#include "syncctl/palmsync/core/palm_install.h"

#include "conduit/conduit_record.h"
#include "conduit/rights/palm_sync_user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace palmsync {

namespace {
constexpr int kNoConduit = -1003;
constexpr int kInvalidCreator = -1012;

// The conduit path of a record, empty when the record does not read.
std::string conduitPathOf(const std::vector<std::uint8_t>& record)
{
    conduit::ConduitRecordFields fields;
    std::string error;
    return conduit::ParseConduitRecord(record, fields, error) ? fields.conduitPath : std::string();
}
}  // namespace

const char* RemoveErrorName(int result)
{
    switch (result) {
    case -1012: return "ERR_INVALID_CREATOR_ID";
    case -1006: return "ERR_REGISTRY_ACCESS";
    case -1003: return "ERR_NO_CONDUIT";
    case -1002: return "ERR_UNABLE_TO_DELETE";
    default: return "unknown error";
    }
}

bool SaveBackup(const std::string& path, const std::vector<std::uint8_t>& record)
{
    if (record.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadBackup(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(conduit::kConduitRecordBlock + 1);
    std::size_t used = 0;
    for (ssize_t n; used < bytes.size() && (n = ::read(fd, bytes.data() + used, bytes.size() - used)) > 0;)
        used += static_cast<std::size_t>(n);
    ::close(fd);
    if (used > conduit::kConduitRecordBlock) {
        error = path + " is larger than a conduit record";
        return std::nullopt;
    }
    bytes.resize(used);
    conduit::ConduitRecordFields fields;
    if (!conduit::ParseConduitRecord(bytes, fields, error)) {
        error = path + ": " + error;
        return std::nullopt;
    }
    struct stat st {};
    if (fields.conduitPath.empty() || fields.conduitPath.front() != '/' || ::stat(fields.conduitPath.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        error = path + ": the saved conduit path is not an existing file: " + fields.conduitPath;
        return std::nullopt;
    }
    bytes.resize(conduit::kConduitRecordBlock, 0);  // handed over as the whole zeroed block
    return bytes;
}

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
        if (removed < 1) {
            ui.log(std::string("InstallPalmSync::InstallConduit - CmRemoveConduitByCreatorID failed: ") +
                       RemoveErrorName(removed),
                   1);
            if (!ui.ask(BoxKind::YesNoCancel, "syncpalm_caption_install", "syncpalm_errordelconduit"))
                return;
        }
    } else if (got == kNoConduit) {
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
    if (!record.empty() && manager.Install(record) == 0) {
        ui.ask(BoxKind::Information, "syncpalm_caption_install", "syncpalm_okinstconduit");
    } else {
        ui.log("InstallPalmSync::InstallConduit - CmInstallConduit failed", 1);
        ui.ask(BoxKind::Warning, "syncpalm_caption_install", "syncpalm_errorinstconduit");
    }
}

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
    std::string error;
    std::optional<std::vector<std::uint8_t>> saved = ReadBackup(place.BackupPath(), error);
    conduit::ConduitRecordFields fields;
    if (saved && (!conduit::ParseConduitRecord(*saved, fields, error) || fields.creator != creator)) {
        error = place.BackupPath() + " holds the record of another creator id";
        saved.reset();
    }
    if (!saved) {
        ui.log("InstallPalmSync::UninstallConduit - " + error, 1);
        ui.ask(BoxKind::Ok, "syncpalm_caption_remove", "syncpalm_errnorestore");
        return;
    }
    ui.log("InstallPalmSync::UninstallConduit - old configuration read from file RestoreConduitAddr.BAK", 4);
    if (manager.Install(*saved) == 0) {
        ui.ask(BoxKind::Information, "syncpalm_caption_remove", "syncpalm_okremove");
        std::remove(place.BackupPath().c_str());
    } else {
        ui.log("InstallPalmSync::UninstallConduit - CmInstallConduit failed", 1);
        ui.ask(BoxKind::Warning, "syncpalm_caption_remove", "syncpalm_errrestore");
    }
}

}  // namespace palmsync
