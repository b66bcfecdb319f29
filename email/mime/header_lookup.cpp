// Lookup of header fields in a mail's header block.
#include "email/mime/header_lookup.h"

namespace emailmime {

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && UpperAscii(text.substr(0, prefix.size())) == UpperAscii(prefix);
}

namespace {

// True when only blanks stand between pos and the next ";" or the end of the value.
bool atParameterEnd(std::string_view value, std::size_t pos)
{
    const std::size_t next = value.find_first_not_of(" \t\r\n", pos);
    return next == std::string_view::npos || value[next] == ';';
}

// Reads a quoted string from after its opening quote into bytes; the position after its closing
// quote. A backslash escapes only a quote or a backslash: before any other character it is kept,
// as the separator of a Windows path that a mail program wrote without escapes
// ("C:\Dokumente\quoted.txt"). A backslash before a quote that ends the parameter (only blanks
// and then ";" or the end follow) is such a separator too, and the quote closes the string.
std::size_t quotedString(std::string_view value, std::size_t at, std::string& bytes)
{
    for (; at < value.size() && value[at] != '"'; ++at) {
        if (value[at] == '\\' && at + 1 < value.size()) {
            const char next = value[at + 1];
            const bool escape = next == '\\' || (next == '"' && !atParameterEnd(value, at + 2));
            if (escape)
                ++at;
        }
        bytes += value[at];
    }
    return at < value.size() ? at + 1 : at;
}

}  // namespace

std::string ParameterValue(std::string_view value, std::string_view name)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t at = value.find(';');
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        while (at < value.size() && blank(value[at]))
            ++at;
        std::size_t end = at;
        while (end < value.size() && value[end] != '=' && value[end] != ';')
            ++end;
        std::size_t nameEnd = end;
        while (nameEnd > at && blank(value[nameEnd - 1]))
            --nameEnd;
        const bool wanted = nameEnd - at == name.size() && UpperAscii(value.substr(at, nameEnd - at)) == UpperAscii(name);
        if (end >= value.size() || value[end] == ';') {
            at = end;
            continue;
        }
        at = end + 1;
        while (at < value.size() && blank(value[at]))
            ++at;
        std::string bytes;
        if (at < value.size() && value[at] == '"') {
            at = quotedString(value, at + 1, bytes);
            at = value.find(';', at);
        } else {
            while (at < value.size() && value[at] != ';' && !blank(value[at]))
                bytes += value[at++];
            at = value.find(';', at);
        }
        if (wanted)
            return bytes;
    }
    return {};
}

namespace {

// The end of the header block: the first empty line, CR LF or LF style.
std::size_t headerEnd(std::string_view mail, std::size_t* bodyStart)
{
    const std::size_t crlf = mail.find("\r\n\r\n");
    const std::size_t lf = mail.find("\n\n");
    if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf)) {
        *bodyStart = crlf + 4;
        return crlf;
    }
    if (lf != std::string_view::npos) {
        *bodyStart = lf + 2;
        return lf;
    }
    *bodyStart = mail.size();
    return mail.size();
}

std::string trim(std::string_view text, const char* blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

}  // namespace

std::string_view HeaderPart(std::string_view mail)
{
    std::size_t body = 0;
    return mail.substr(0, headerEnd(mail, &body));
}

std::string_view BodyPart(std::string_view mail)
{
    std::size_t body = 0;
    headerEnd(mail, &body);
    return mail.substr(body);
}

namespace {

// The field's value unfolded; tabs made blanks unless keepTabs.
std::string fieldValue(std::string_view header, std::string_view name, int occurrence, bool embeddedRules,
                       bool keepTabs)
{
    if (header.empty() || name.empty())
        return {};
    const std::string source = "\n" + std::string(header);
    const std::string upper = UpperAscii(source);
    const std::string key = "\n" + UpperAscii(name) + ":";
    std::size_t at = upper.find(key);
    for (int skip = 0; at != std::string::npos && skip < occurrence; ++skip)
        at = upper.find(key, at + key.size());
    if (at == std::string::npos)
        return {};
    // The value runs to the first line break not followed by a blank or a tab.
    const std::size_t start = at + key.size();
    std::size_t end = start;
    for (;;) {
        end = source.find('\n', end);
        if (end == std::string::npos) {
            end = source.size();
            break;
        }
        if (end + 1 < source.size() && (source[end + 1] == ' ' || source[end + 1] == '\t')) {
            ++end;
            continue;
        }
        break;
    }
    std::string raw = source.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    std::string value;
    value.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (embeddedRules && c == ' ' && (raw.compare(i + 1, 2, "\r\n") == 0 || raw.compare(i + 1, 1, "\n") == 0)) {
            i += raw[i + 1] == '\r' ? 2 : 1;
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        value += c == '\t' && !keepTabs ? ' ' : c;
    }
    return trim(value, keepTabs ? " \t" : " ");
}

}  // namespace

std::string HeaderValue(std::string_view header, std::string_view name, int occurrence, bool embeddedRules)
{
    return fieldValue(header, name, occurrence, embeddedRules, false);
}

std::string HeaderText(std::string_view header, std::string_view name)
{
    return fieldValue(header, name, 0, false, true);
}

}  // namespace emailmime
