// Writing one mail's attachment files into its own folder, and taking them back.
#include "email/store/attachment_folder.h"

#include "email/store/attachment_names.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <cerrno>
#include <cstdio>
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

std::string SaveRecordPath(std::string_view attachmentFolder, std::uint32_t mailId)
{
    const std::string folder = MailAttachmentFolder(attachmentFolder, mailId);
    const std::string parent = folder.substr(0, folder.size() - 1 - std::to_string(mailId).size());
    return parent + ".saving-" + std::to_string(mailId);
}

}  // namespace

bool MailFolderWriter::record(const std::string& line)
{
    const int fd = win::openPrivateFile(record_, O_WRONLY | O_APPEND | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const std::string text = line + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    errno = ok ? 0 : (error != 0 ? error : EIO);
    return ok;
}

bool MailFolderWriter::RemoveUnfinished(std::string_view attachmentFolder, std::uint32_t mailId)
{
    const std::string recordPath = SaveRecordPath(attachmentFolder, mailId);
    const int fd = ::open(recordPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    std::string names;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        names.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    const std::string folder = MailAttachmentFolder(attachmentFolder, mailId);
    bool ok = true;
    for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string name = names.substr(at, end - at);
        // Only plain names of this folder, as Write recorded them.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            continue;
        if (::unlink((folder + name).c_str()) != 0 && errno != ENOENT)
            ok = false;
    }
    ::rmdir(folder.substr(0, folder.size() - 1).c_str());  // only when empty
    if (ok && ::unlink(recordPath.c_str()) != 0 && errno != ENOENT)
        ok = false;
    return ok;
}

bool MailFolderWriter::Open(std::string_view attachmentFolder, std::uint32_t mailId)
{
    folder_ = MailAttachmentFolder(attachmentFolder, mailId);
    record_ = SaveRecordPath(attachmentFolder, mailId);
    // The attachment folder itself is made on first use (its parent must exist).
    int error = 0;
    if (!win::createPrivateFolder(std::string(attachmentFolder), &error)) {
        record_.clear();
        errno = error;
        return false;
    }
    // The record exists before the folder does, so a folder made by a save that never ended
    // is always found.
    if (!record(""))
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
    if (!record_.empty())
        ::unlink(record_.c_str());
    record_.clear();
}

}  // namespace emailstore
