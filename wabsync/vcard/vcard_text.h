// Values of vCard properties: the backslash escapes of text values, structured values (N, ADR,
// ORG) split at unescaped semicolons, lists split at unescaped commas, and URI values, which
// carry no escapes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcard {

// A text as a text value: backslash, comma and semicolon escaped, every line break (CRLF, CR or
// LF) written as \n. Other control characters but TAB cannot stand in a content line and are
// left out.
std::string escapeText(std::string_view text);
// The same, appended to `out`.
void appendEscapedText(std::string& out, std::string_view text);

// The text of an escaped value: \\ \, \; \n \N resolved; an unknown escape gives the character
// itself and a lone backslash at the end stays.
std::string unescapeText(std::string_view value);

// Splits an escaped value at every separator that is not escaped; the parts stay escaped.
// "a\;b;c" split at ';' gives "a\;b" and "c". An empty value gives one empty part.
std::vector<std::string> splitEscaped(std::string_view value, char separator);
// Joins escaped parts with the separator.
std::string joinEscaped(const std::vector<std::string>& parts, char separator);

// The unescaped components of a structured value (N, ADR, ORG). A component that is a list
// reads as its items joined by ",".
std::vector<std::string> structuredTexts(std::string_view value);
// The items of a list value (CATEGORIES, NICKNAME), unescaped.
std::vector<std::string> listTexts(std::string_view value);

// A text as a URI value (URL, MEMBER, UID): URIs know no backslash escapes, so it is written as
// it is, except that control characters, which no content line can hold, are percent-encoded.
std::string uriValue(std::string_view text);
// The same, appended to `out`.
void appendUriValue(std::string& out, std::string_view text);

}  // namespace vcard
