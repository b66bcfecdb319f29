// The attachment files of one archived mail as the e-mail page lists, opens, copies and deletes
// them: every entry of the mail's folder, built by the store's one folder helper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emailpage {

// The entries of the mail's folder (files and subfolders) by name; empty when the attachment
// folder is empty, the mail id is 0 or the folder is missing.
std::vector<std::string> AttachmentNames(const std::string& attachmentFolder, std::uint32_t mailId);

// The path of one listed entry; nullopt when the name is not one plain name inside the folder
// (empty, ".", "..", or holding a separator).
std::optional<std::string> AttachmentPath(const std::string& attachmentFolder, std::uint32_t mailId,
                                          const std::string& name);

// The mail's folder as it goes to the trash: without its closing separator; empty when the
// attachment folder is empty.
std::string MailFolderForTrash(const std::string& attachmentFolder, std::uint32_t mailId);

}  // namespace emailpage
