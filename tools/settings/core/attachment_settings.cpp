// Reading and writing the attachment settings.
#include "tools/settings/core/attachment_settings.h"

#include "base/rights/user_rights.h"

#include <algorithm>
#include <optional>
#include <string>

namespace toolsettings {

namespace {

// Loads and stores the attachment settings as three decimal texts of the product key. Reading
// starts from the defaults of AttachmentChoice, replaces those for which a usable number is found,
// and finishes with ApplyAdminRule. Saving checks the administrator right before it touches the
// key and reports the outcome as an AttachSave value.
constexpr const char* kDefaultModeValue = "FileAttachDefaultMode";
constexpr const char* kSizeErrorValue = "FileAttachSizeError";
constexpr const char* kAdminModeValue = "FileAttachAdminMode";

// The leading decimal number of a text (blanks skipped, an optional sign); nothing for a missing
// or empty value or one that begins with anything else.
std::optional<std::int64_t> decimal(const win::RegistryKey& key, const char* name)
{
    const std::optional<std::string> text = key.text(name);
    if (!text)
        return std::nullopt;
    std::size_t at = text->find_first_not_of(" \t");
    if (at == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if ((*text)[at] == '+' || (*text)[at] == '-')
        negative = (*text)[at++] == '-';
    if (at >= text->size() || (*text)[at] < '0' || (*text)[at] > '9')
        return std::nullopt;
    // The cap at 2^40 is applied after each digit, so the product stays far inside 64 bits however
    // long the text is. Parsing stops at the first non-digit: "12k" gives 12.
    std::int64_t value = 0;
    for (; at < text->size() && (*text)[at] >= '0' && (*text)[at] <= '9'; ++at)
        value = std::min<std::int64_t>(value * 10 + ((*text)[at] - '0'), INT64_C(1) << 40);
    return negative ? -value : value;
}

}  // namespace

std::string AttachSizeText(std::int64_t bytes)
{
    // Integer division drops a remainder: 10240 gives "10k", and 10300 does too.
    return std::to_string(bytes / 1024) + "k";
}

AttachmentChoice ReadAttachmentChoice(const ContactServices& services)
{
    AttachmentChoice choice;
    const win::RegistryKey key(services.GetRegistryRoot(), services.GetProductKey());
    if (const auto mode = decimal(key, kDefaultModeValue); mode && *mode == kAttachLink)
        choice.defaultMode = kAttachLink;
    // The key holds bytes, not the list position: 51200 is found at index 2. An unlisted size such
    // as 50000 leaves the default index, the last one.
    if (const auto size = decimal(key, kSizeErrorValue)) {
        const auto found = std::find(kAttachSizes.begin(), kAttachSizes.end(), *size);
        if (found != kAttachSizes.end())
            choice.sizeIndex = static_cast<std::size_t>(found - kAttachSizes.begin());
    }
    // A nonzero number, even a negative one, switches the restriction on; a missing or unreadable
    // value counts as 0.
    choice.adminOnly = decimal(key, kAdminModeValue).value_or(0) != 0;
    return ApplyAdminRule(choice);
}

AttachmentChoice ApplyAdminRule(AttachmentChoice choice)
{
    if (choice.adminOnly)
        choice.defaultMode = kAttachLink;
    return choice;
}

// Stores defaultMode as given, without ApplyAdminRule; ReadAttachmentChoice applies that rule
// again on loading.
AttachSave SaveAttachmentChoice(ContactServices& services, const AttachmentChoice& choice)
{
    if (!services.CheckUserRight(apprights::RIGHT_ADMIN)) {
        services.WriteDebugLog("ReportConfigFile::cb_reportconf_ok_Click - need administrator priviledges", 2);
        return AttachSave::NeedAdministrator;
    }
    const win::RegistryKey key(services.GetRegistryRoot(), services.GetProductKey());
    // Clamps an index past the end to the largest size, which keeps the array access below in
    // range.
    const std::size_t index = std::min(choice.sizeIndex, kAttachSizes.size() - 1);
    // The chain stops at the first step that fails. The product key must already exist, as it is
    // not created here.
    const bool written = services.IsRegistryWritable() && key.exists() &&
                         key.setText(kDefaultModeValue, std::to_string(choice.defaultMode)) == win::RegStatus::Ok &&
                         key.setText(kSizeErrorValue, std::to_string(kAttachSizes[index])) == win::RegStatus::Ok &&
                         key.setText(kAdminModeValue, choice.adminOnly ? "1" : "0") == win::RegStatus::Ok;
    if (!written) {
        services.WriteDebugLog("ReportConfigFile::cb_reportconf_ok_Click - opening registry failed", 1);
        return AttachSave::WriteFailed;
    }
    return AttachSave::Saved;
}

}  // namespace toolsettings
