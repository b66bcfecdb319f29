// The attachment settings an administrator sets for every user of the installation: the
// default way of attaching a file, the largest file that may be embedded and whether only
// administrators may embed. They are three decimal texts of the product key, read by the
// history page when it attaches a file.
#pragma once

#include "base/core/contact_services.h"

#include <array>
#include <cstdint>

namespace toolsettings {

// The sizes offered, in bytes, in the order of the list ("10k" ... "400k").
inline constexpr std::array<std::int64_t, 6> kAttachSizes = {10240, 20480, 51200, 102400, 204800, 409600};
inline constexpr int kAttachEmbed = 1;
inline constexpr int kAttachLink = 2;

struct AttachmentChoice {
    int defaultMode = kAttachEmbed;   // 1 embed, 2 link
    std::size_t sizeIndex = kAttachSizes.size() - 1;  // index into kAttachSizes
    bool adminOnly = false;
};

// The list text of a size ("10k" for 10240).
std::string AttachSizeText(std::int64_t bytes);

// The choice the dialog opens with: a missing value, an empty one or a key that cannot be read
// gives the default (embed, "400k", everyone may embed); a size not in the list selects "400k";
// a mode other than 1 or 2 selects embed.
AttachmentChoice ReadAttachmentChoice(const ContactServices& services);

// While only administrators may embed, the default mode is link.
AttachmentChoice ApplyAdminRule(AttachmentChoice choice);

enum class AttachSave { Saved, NeedAdministrator, WriteFailed };
// Writes FileAttachDefaultMode, FileAttachSizeError and FileAttachAdminMode.
AttachSave SaveAttachmentChoice(ContactServices& services, const AttachmentChoice& choice);

}  // namespace toolsettings
