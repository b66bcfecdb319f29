// Listing and naming the attachment files of an archived mail.
#include "email/page/core/mail_attachments.h"

#include "email/store/attachment_folder.h"

#include <filesystem>

namespace emailpage {

// Lists a mail's attachment entries and builds the paths used to reach one entry or the whole
// folder. The three functions get the folder from MailAttachmentFolder, so they agree on its
// location. Listing reports a folder that cannot be opened as empty instead of throwing.
std::vector<std::string> AttachmentNames(const std::string& attachmentFolder, std::uint32_t mailId)
{
    std::vector<std::string> names;
    if (attachmentFolder.empty() || mailId == 0)
        return names;
    std::error_code error;
    std::filesystem::directory_iterator entries(emailstore::MailAttachmentFolder(attachmentFolder, mailId), error);
    if (error)
        return names;
    for (const auto& entry : entries)
        names.push_back(entry.path().filename().string());
    return names;
}

std::optional<std::string> AttachmentPath(const std::string& attachmentFolder, std::uint32_t mailId,
                                          const std::string& name)
{
    if (attachmentFolder.empty() || mailId == 0 || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    // The name is appended directly, which relies on the folder text ending with its separator.
    return emailstore::MailAttachmentFolder(attachmentFolder, mailId) + name;
}

std::string MailFolderForTrash(const std::string& attachmentFolder, std::uint32_t mailId)
{
    if (attachmentFolder.empty())
        return {};
    std::string folder = emailstore::MailAttachmentFolder(attachmentFolder, mailId);
    // At least one character is kept, so a root such as "/" does not turn into an empty path.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

}  // namespace emailpage
