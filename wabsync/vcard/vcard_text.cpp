// Escaping, unescaping and splitting of vCard values.
#include "wabsync/vcard/vcard_text.h"

namespace vcard {

namespace {

// Takes an unsigned char because the bytes of UTF-8 letters are negative where char is signed;
// they would then be less than 0x20 and be dropped.
bool isDroppedControl(unsigned char c)
{
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

}  // namespace

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    appendEscapedText(out, text);
    return out;
}

void appendEscapedText(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\r':
            out += "\\n";
            // Takes the LF of a CRLF along, so the pair gives one escaped line break and not two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            break;
        case '\n': out += "\\n"; break;
        default:
            if (!isDroppedControl(static_cast<unsigned char>(c)))
                out += c;
        }
    }
}

std::string unescapeText(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Takes the escape and its character in one step, so an escaped backslash followed by n
        // stays a backslash and an n instead of turning into a line break.
        const char next = value[++i];
        out += (next == 'n' || next == 'N') ? '\n' : next;
    }
    return out;
}

std::vector<std::string> splitEscaped(std::string_view value, char separator)
{
    // Starts with one part, so back() is always valid and n separators give n + 1 parts.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Copies the pair whole, so its second character is never tested as a separator. In
        // `a\\;b` the two backslashes form the pair and the semicolon does split.
        if (c == '\\' && i + 1 < value.size()) {
            parts.back() += c;
            parts.back() += value[++i];
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string joinEscaped(const std::vector<std::string>& parts, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::vector<std::string> structuredTexts(std::string_view value)
{
    std::vector<std::string> texts;
    // Splits before unescaping; the other way round, an escaped semicolon could no longer be told
    // from a separator.
    for (const std::string& component : splitEscaped(value, ';'))
        texts.push_back(unescapeText(component));
    return texts;
}

std::vector<std::string> listTexts(std::string_view value)
{
    std::vector<std::string> texts;
    for (const std::string& item : splitEscaped(value, ','))
        texts.push_back(unescapeText(item));
    return texts;
}

std::string uriValue(std::string_view text)
{
    std::string out;
    appendUriValue(out, text);
    return out;
}

void appendUriValue(std::string& out, std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // LF, for example, becomes "%0A". A '%' in the text is not encoded, so escapes already in
        // a URI stay as they are.
        if (byte < 0x20 || byte == 0x7f) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
}

}  // namespace vcard
