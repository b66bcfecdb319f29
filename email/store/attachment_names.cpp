// Safe base names and numbering of attachment file names.
#include "email/store/attachment_names.h"

#include "email/store/email_address.h"
#include "platform/win/text_codec.h"

#include <array>

namespace emailstore {

std::string LastPathComponent(std::string_view name)
{
    const auto cutAt = name.find_last_of("\\/:");
    return std::string(cutAt == std::string_view::npos ? name : name.substr(cutAt + 1));
}

namespace {

// Code page 1252's characters 0x80..0x9F; 0 where the code page has none.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t step = win::decodeUtf8Step(text, i, &code);
        if (step == 0)
            return false;
        i += step;
    }
    return true;
}

// Length of the UTF-8 character starting at pos (1 for a stray byte).
std::size_t charLength(std::string_view text, std::size_t pos)
{
    char32_t code = 0;
    const std::size_t step = win::decodeUtf8Step(text, pos, &code);
    return step == 0 ? 1 : step;
}

// The longest prefix of at most limit bytes that ends on a character boundary.
std::string_view cutOnBoundary(std::string_view text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size()) {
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
    if (validUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t code = byte;
        if (byte >= 0x80 && byte < 0xA0)
            code = kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : 0xFFFD;
        appendUtf8(out, code);
    }
    return out;
}

std::string SafeBaseName(std::string_view name, std::string_view fallback)
{
    const std::string utf8 = ToUtf8(LastPathComponent(name));
    std::string clean;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            continue;
        clean += c;
    }
    const std::string trimmed = TrimBlanks(clean);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return std::string(fallback);
    if (trimmed.size() <= kMaxNameBytes)
        return trimmed;
    const auto dot = trimmed.find_last_of('.');
    std::string_view extension;
    if (dot != std::string::npos && dot > 0 && trimmed.size() - dot <= 32)
        extension = std::string_view(trimmed).substr(dot);
    const std::string_view stem = std::string_view(trimmed).substr(0, trimmed.size() - extension.size());
    return std::string(cutOnBoundary(stem, kMaxNameBytes - extension.size())) + std::string(extension);
}

std::string UniqueName(const std::string& name, std::set<std::string>& taken)
{
    if (taken.insert(name).second)
        return name;
    const auto dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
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
    return name.size() >= extension.size() &&
           LowerAscii(name.substr(name.size() - extension.size())) == LowerAscii(extension);
}

}  // namespace emailstore
