// Safe base names and numbering of attachment file names.
#include "email/store/attachment_names.h"

#include "base/text/bidi_controls.h"
#include "email/store/email_address.h"
#include "platform/win/cp1252.h"
#include "platform/win/text_codec.h"

namespace emailstore {

// Turns the name a mail gives an attachment into one usable inside a single folder. SafeBaseName
// takes the last path component, converts it to UTF-8, filters and trims it and limits its length;
// UniqueName then numbers it against the names in the caller's set. Both shorten through
// cutOnBoundary, so no character is split. A name ending in a separator yields an empty component,
// which SafeBaseName replaces by the fallback.
std::string LastPathComponent(std::string_view name)
{
    const auto cutAt = name.find_last_of("\\/:");
    return std::string(cutAt == std::string_view::npos ? name : name.substr(cutAt + 1));
}

namespace {

// Length of the UTF-8 character starting at pos (1 for a stray byte).
std::size_t charLength(std::string_view text, std::size_t pos)
{
    char32_t code = 0;
    const std::size_t step = win::decodeUtf8Step(text, pos, &code);
    // A step of at least 1 keeps cutOnBoundary moving past undecodable bytes.
    return step == 0 ? 1 : step;
}

// The longest prefix of at most limit bytes that ends on a character boundary.
std::string_view cutOnBoundary(std::string_view text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size()) {
        // With limit 5, "abcd" followed by a two-byte character stops at 4, since the next end
        // would be 6.
        const std::size_t next = end + charLength(text, end);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

}  // namespace

std::string ToUtf8(std::string_view text)
{
    // Bytes that are not UTF-8 come from an older Windows mail program.
    return win::utf8OrCp1252ToUtf8(text);
}

std::string SafeBaseName(std::string_view name, std::string_view fallback)
{
    const std::string utf8 = apptext::RemoveBidiControls(ToUtf8(LastPathComponent(name)));
    std::string clean;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Testing single bytes is enough: in UTF-8 every byte of a multibyte character is 0x80 or
        // above, so none is mistaken for these.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            continue;
        clean += c;
    }
    // Trimming follows the filter because a dropped control character can expose a blank at either
    // end.
    const std::string trimmed = TrimBlanks(clean);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return std::string(fallback);
    if (trimmed.size() <= kMaxNameBytes)
        return trimmed;
    const auto dot = trimmed.find_last_of('.');
    std::string_view extension;
    // An extension survives shortening only up to 32 bytes, dot included. A leading dot starts no
    // extension, so such a name is cut as a whole.
    if (dot != std::string::npos && dot > 0 && trimmed.size() - dot <= 32)
        extension = std::string_view(trimmed).substr(dot);
    const std::string_view stem = std::string_view(trimmed).substr(0, trimmed.size() - extension.size());
    return std::string(cutOnBoundary(stem, kMaxNameBytes - extension.size())) + std::string(extension);
}

std::string UniqueName(const std::string& name, std::set<std::string>& taken)
{
    // Inserting also reserves the name, so the next call with the same set gets another one.
    if (taken.insert(name).second)
        return name;
    const auto dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    // With "a.pdf" taken, the results are "a (2).pdf", then "a (3).pdf". A number already in the
    // name counts as part of the stem: a taken "a (2).pdf" becomes "a (2) (2).pdf".
    for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        const std::string candidate =
            std::string(cutOnBoundary(stem, kMaxNameBytes - suffix.size() - extension.size())) + suffix + extension;
        if (taken.insert(candidate).second)
            return candidate;
    }
}

bool EndsWithNoCase(std::string_view name, std::string_view extension)
{
    // The length test comes first because the subtraction would wrap around for a name shorter
    // than the extension.
    return name.size() >= extension.size() &&
           LowerAscii(name.substr(name.size() - extension.size())) == LowerAscii(extension);
}

}  // namespace emailstore
