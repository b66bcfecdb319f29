// Writing one mail's attachment files into its own folder, and taking them back.
#include "email/store/attachment_folder.h"

#include "email/store/attachment_names.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emailstore {

std::string AttachmentFolderSetting(std::string_view typed)
{
    const auto first = typed.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    std::string folder(typed.substr(first, typed.find_last_not_of(" \t") - first + 1));
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string MailAttachmentFolder(std::string_view attachmentFolder, std::uint32_t mailId)
{
    std::string folder(attachmentFolder);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder + "/" + std::to_string(mailId) + "/";
}

namespace {

constexpr std::string_view kRecordPrefix = ".saving-";

std::string SaveRecordPath(std::string_view attachmentFolder, std::uint32_t mailId)
{
    const std::string folder = MailAttachmentFolder(attachmentFolder, mailId);
    const std::string parent = folder.substr(0, folder.size() - 1 - std::to_string(mailId).size());
    return parent + std::string(kRecordPrefix) + std::to_string(mailId);
}

// The mail id a record's name carries; nothing for any other name.
std::optional<std::uint32_t> RecordMailId(std::string_view name)
{
    if (!name.starts_with(kRecordPrefix))
        return std::nullopt;
    name.remove_prefix(kRecordPrefix.size());
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size() || id == 0 || name.front() == '0')
        return std::nullopt;
    return id;
}

std::string ReadAll(int fd)
{
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

// Removes the files the record names and the mail's folder when it is then empty. False when a
// file stays (errno set).
bool RemoveNamedFiles(const std::string& names, const std::string& folder)
{
    bool ok = true;
    int failure = 0;
    for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string name = names.substr(at, end - at);
        // Only plain names of this folder, as Write recorded them.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            continue;
        if (::unlink((folder + name).c_str()) != 0 && errno != ENOENT) {
            ok = false;
            failure = errno;
        }
    }
    ::rmdir(folder.substr(0, folder.size() - 1).c_str());  // only when empty
    errno = failure;
    return ok;
}

}  // namespace

bool MailFolderWriter::record(const std::string& line)
{
    const std::string text = line + "\n";
    const ssize_t written = ::write(record_.fd(), text.data(), text.size());
    if (written == static_cast<ssize_t>(text.size()))
        return true;
    if (written >= 0)
        errno = EIO;  // a part only: the disk is full
    return false;
}

bool MailFolderWriter::RemoveUnfinished(std::string_view attachmentFolder,
                                        const std::function<bool(std::uint32_t mailId)>& stored)
{
    std::vector<std::uint32_t> ids;
    std::string folder(attachmentFolder);
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (const std::optional<std::uint32_t> id = RecordMailId(entry->d_name))
                ids.push_back(*id);
        ::closedir(dir);
    }
    bool ok = true;
    int failure = 0;
    for (const std::uint32_t id : ids) {
        win::HeldFile left;
        if (!left.takeLeft(SaveRecordPath(attachmentFolder, id)))
            continue;  // gone meanwhile, or a save still running holds it
        // A save killed after its commit left the files of a stored mail: they stay.
        if (!stored(id) && !RemoveNamedFiles(ReadAll(left.fd()), MailAttachmentFolder(attachmentFolder, id))) {
            ok = false;
            failure = errno;
            continue;
        }
        if (!left.remove()) {
            ok = false;
            failure = errno;
        }
    }
    errno = failure;
    return ok;
}

bool MailFolderWriter::Open(std::string_view attachmentFolder, std::uint32_t mailId)
{
    folder_ = MailAttachmentFolder(attachmentFolder, mailId);
    // The attachment folder itself is made on first use (its parent must exist).
    int error = 0;
    if (!win::createPrivateFolder(std::string(attachmentFolder), &error)) {
        errno = error;
        return false;
    }
    // The record exists, held, before the folder does, so a folder made by a save that never
    // ended is always found, and one of a save still running is never taken.
    if (!record_.create(SaveRecordPath(attachmentFolder, mailId)))
        return false;
    if (openFolder())
        return true;
    error = errno;
    Finish();
    errno = error;
    return false;
}

bool MailFolderWriter::openFolder()
{
    const std::string path = folder_.substr(0, folder_.size() - 1);
    const unsigned mode = win::newFolderMode(win::parentDirectory(path));
    if (::mkdir(path.c_str(), mode) == 0) {
        ::chmod(path.c_str(), mode);  // exactly this mode, whatever the umask
        madeFolder_ = true;
        return true;
    }
    if (errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        return false;
    }
    return true;
}

bool MailFolderWriter::Write(const HEmailAttachmentFile& attachment, std::string& file, const apptext::LogSink& log)
{
    const std::string fallback = "Attachment_" + std::to_string(written_.size() + 1);
    std::string name = UniqueName(SafeBaseName(LastPathComponent(attachment.GetFilePath()), fallback), taken_);
    // A file left in an existing folder by an earlier mail of this id is not replaced.
    struct stat info {};
    while (::lstat((folder_ + name).c_str(), &info) == 0)
        name = UniqueName(name, taken_);
    file = folder_ + name;
    if (!record(name) || !attachment.WriteTo(file, log))
        return false;
    written_.push_back(file);
    return true;
}

void MailFolderWriter::Discard()
{
    for (const std::string& file : written_)
        std::remove(file.c_str());
    written_.clear();
    if (madeFolder_)
        ::rmdir(folder_.substr(0, folder_.size() - 1).c_str());
    madeFolder_ = false;
    Finish();
}

void MailFolderWriter::Finish()
{
    if (record_.isHeld())
        record_.remove();
}

}  // namespace emailstore
