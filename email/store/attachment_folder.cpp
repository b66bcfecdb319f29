// Writing one mail's attachment files into its own folder, and taking them back.
#include "email/store/attachment_folder.h"

#include "email/store/attachment_names.h"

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

bool MailFolderWriter::Open(std::string_view attachmentFolder, std::uint32_t mailId)
{
    folder_ = MailAttachmentFolder(attachmentFolder, mailId);
    const std::string path = folder_.substr(0, folder_.size() - 1);
    if (::mkdir(path.c_str(), 0755) == 0) {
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
    if (!attachment.WriteTo(file, log))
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
}

}  // namespace emailstore
