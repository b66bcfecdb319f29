// The attachment settings of the product key and what they allow: the size above which
// embedding asks first, the size above which a file is linked instead of embedded, and the
// administrator-only embed mode. Missing or unreadable values give the defaults.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>

namespace historycore {

inline constexpr int kModeEmbed = 1;
inline constexpr int kModeLink = 2;

struct AttachSettings {
    std::uint64_t warningSize = 102400;
    std::uint64_t errorSize = 409600;
    bool adminOnly = false;  // only administrators may embed
    int defaultMode = kModeEmbed;
};

// Reads FileAttachSizeWarning, FileAttachSizeError, FileAttachAdminMode and
// FileAttachDefaultMode (decimal texts) of the product key.
AttachSettings ReadAttachSettings(const win::RegistryKey& productKey);

// What attaching a file of this size in this mode needs before anything is written.
enum class AttachVerdict {
    Go,             // attach as asked
    AdminRefused,   // embedding is for administrators only ("report_adminmode")
    AskLinkInstead, // above the error limit: Yes links the file instead ("report_file_size_error")
    AskWarning,     // above the warning limit: Yes embeds it ("report_file_size_warn")
    Empty,          // a file of 0 bytes is refused in both modes ("report_file_zerolen")
};
// The first check that stops the attach; call again with mode kModeLink after a Yes to
// AskLinkInstead. A size equal to a limit is not above it.
AttachVerdict JudgeAttach(std::uint64_t size, int mode, const AttachSettings& settings, bool isAdministrator);

}  // namespace historycore
