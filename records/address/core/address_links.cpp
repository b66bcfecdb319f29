// Building mail and web URLs from the address page's text boxes.
#include "records/address/core/address_links.h"

#include <cstring>

namespace addresscore {
namespace {

// Turns text typed by a user into a URL, byte by byte. Each function first refuses text that is
// too short, then copies a byte or hands it to appendEncoded. The mail side encodes all but a list
// of permitted characters, the web side only a list of forbidden ones, so that a full web address
// keeps its "?", "&" and "#".
constexpr char kHex[] = "0123456789ABCDEF";

// The unsigned parameter keeps both table indexes within 0 to 15, also for bytes above 0x7F; "?"
// (0x3F) becomes %3F.
void appendEncoded(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters an address of a "mailto:" URL may carry unencoded: the unreserved ones and
// the delimiters that cannot start a header field list.
bool allowedInMailAddress(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating zero, so a zero byte must be ruled out first.
    return c != 0 && std::strchr("-._~!$'()*+,;:@", c) != nullptr;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != prefix[i])
            return false;
    }
    return true;
}

std::string_view trimWhitespace(std::string_view text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::string> MailtoUrl(std::string_view emailText) {
    if (emailText.size() < 4)
        return std::nullopt;
    const std::size_t at = emailText.find('@');
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    std::string url = "mailto:";
    // A typed "%" is encoded too, so "%41" becomes "%2541" and cannot turn into another character.
    for (char ch : emailText) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (allowedInMailAddress(c))
            url += ch;
        else
            appendEncoded(url, c);
    }
    return url;
}

std::optional<std::string> WebUrl(std::string_view wwwText) {
    const std::string_view text = trimWhitespace(wwwText);
    if (text.size() < 3)
        return std::nullopt;
    std::string url;
    if (!startsWithNoCase(text, "http://") && !startsWithNoCase(text, "https://"))
        url = "http://";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Both digits must lie inside the text: "%20" stays, while the sign in "100%" becomes
        // "%25".
        const bool escapeStart = c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        if (c <= 0x20 || c == 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr || (c == '%' && !escapeStart))
            appendEncoded(url, c);
        else
            url += text[i];
    }
    return url;
}

}  // namespace addresscore
