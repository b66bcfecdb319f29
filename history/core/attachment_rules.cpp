// The attachment settings and the checks of an attach.
#include "history/core/attachment_rules.h"

#include <charconv>
#include <optional>
#include <string>

namespace historycore {
namespace {

// Turns the decimal texts of the product key into attach settings and judges one attach against
// them. A value that is absent, blank or without a leading digit leaves its default in place.
// JudgeAttach reads neither registry nor file: size, mode and settings come in as arguments, and
// the first check that applies decides.
std::optional<std::uint64_t> decimal(const win::RegistryKey& key, const char* name)
{
    const std::optional<std::string> text = key.text(name);
    if (!text)
        return std::nullopt;
    std::size_t start = text->find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    // Parsing stops at the first character that is not a digit, so "10240 KB" gives 10240; a sign
    // or a number beyond 64 bits gives nothing.
    const auto [end, error] = std::from_chars(text->data() + start, text->data() + text->size(), value);
    if (error != std::errc() || end == text->data() + start)
        return std::nullopt;
    return value;
}

}  // namespace

AttachSettings ReadAttachSettings(const win::RegistryKey& productKey)
{
    AttachSettings settings;
    if (!productKey.exists())
        return settings;
    if (const auto warning = decimal(productKey, "FileAttachSizeWarning"))
        settings.warningSize = *warning;
    if (const auto error = decimal(productKey, "FileAttachSizeError"))
        settings.errorSize = *error;
    if (productKey.text("FileAttachAdminMode"))
        settings.adminOnly = decimal(productKey, "FileAttachAdminMode").value_or(0) != 0;
    // The cap keeps the cast within the range of int.
    if (const auto mode = decimal(productKey, "FileAttachDefaultMode"))
        settings.defaultMode = static_cast<int>(std::min<std::uint64_t>(*mode, 1000));
    return settings;
}

AttachVerdict JudgeAttach(std::uint64_t size, int mode, const AttachSettings& settings, bool isAdministrator)
{
    if (mode != kModeLink) {
        if (settings.adminOnly && !isAdministrator)
            return AttachVerdict::AdminRefused;
        // The higher limit comes first: with the defaults, 409601 exceeds both and must not end as
        // a mere warning.
        if (size > settings.errorSize)
            return AttachVerdict::AskLinkInstead;
        if (size > settings.warningSize)
            return AttachVerdict::AskWarning;
    }
    // Outside the mode check, so that links of 0 bytes are refused too.
    if (size == 0)
        return AttachVerdict::Empty;
    return AttachVerdict::Go;
}

}  // namespace historycore
