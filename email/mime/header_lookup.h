// Header fields of a mail or of a block of header lines: the value of a field by name, with
// continuation lines unfolded, and the parts of the mail text around the header.
#pragma once

#include <string>
#include <string_view>

namespace emailmime {

// The value of the n-th field of the name in the header block (matched at a line start,
// without regard to case, colon directly after the name), continuation lines joined, tabs made
// blanks, trimmed. embeddedRules: also drop each blank before a line break together with it (a
// header block quoted in a mail's text). Empty when not found.
std::string HeaderValue(std::string_view header, std::string_view name, int occurrence = 0,
                        bool embeddedRules = false);

// The value of an unstructured field such as Subject: as HeaderValue, but a folded line keeps
// the tab it was folded with, and every other tab, as written.
std::string HeaderText(std::string_view header, std::string_view name);

// The mail text up to its first empty line (the whole text when there is none), and after it.
std::string_view HeaderPart(std::string_view mail);
std::string_view BodyPart(std::string_view mail);

// The bytes of a parameter of a structured field's value ("attachment; filename=\"a b.pdf\"",
// continuation lines included) as written: a quoted value without its quotes and escapes, a
// token up to the next ";" or blank. In a quoted value "\\" and "\"" are escapes (RFC 2045);
// a backslash before any other character, or before the quote that ends the parameter, stays:
// mail programs write a Windows path there unescaped ("C:\Dokumente\quoted.txt"). The name
// matches without regard to case and exactly, so "filename*" is another parameter. Empty when the value has no such parameter.
std::string ParameterValue(std::string_view value, std::string_view name);

// The text with ASCII letters in upper case.
std::string UpperAscii(std::string_view text);
// True when text begins with prefix, compared without regard to ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace emailmime
