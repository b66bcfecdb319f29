// ASCII case folding, blank trimming and the lines of a value.
#include "printforms/core/form_text.h"

namespace formcore {

// Plain byte-wise text helpers that return new strings and leave their input alone. Only a to z
// change case, so the bytes of UTF-8 letters such as ü stay as they are and compare exactly.
std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::string TrimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string> TextLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (true) {
        // Without a break end is npos, and substr then takes the whole rest. A closing break
        // yields a final empty line: "a\r\n" gives "a" and "".
        const std::size_t end = text.find_first_of("\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crLf ? 2 : 1));
    }
}

}  // namespace formcore
