// Number and date texts, character replacement and splitting.
#include "base/text/text_functions.h"

#include <algorithm>

namespace apptext {

namespace {

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters compare
// unchanged.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of the separator in text from position from on, or npos.
std::size_t findSeparator(std::string_view text, std::string_view separator, std::size_t from, bool exact)
{
    // SplitString starts at 1 even for an empty text; without this check the iterator below would
    // pass the end.
    if (from > text.size())
        return std::string_view::npos;
    if (exact)
        return text.find(separator, from);
    const auto it = std::search(text.begin() + from, text.end(), separator.begin(), separator.end(),
                                [](char a, char b) { return asciiLower(a) == asciiLower(b); });
    // The result counts from the start of text, not from the search position.
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

}  // namespace

std::string IntToText(std::int32_t value)
{
    return std::to_string(value);
}

std::string DateToDDMMYYYY(std::string_view date)
{
    // With ten characters present no substr below can start past the end and throw. "2024-03-07"
    // gives "07" from 8, "03" from 5 and "2024" from 0.
    if (date.size() < 10)
        return {};
    std::string result;
    result.append(date.substr(8, 2)).append(date.substr(5, 2)).append(date.substr(0, 4));
    return result;
}

std::string ReplaceChar(std::string& text, char oldChar, char newChar)
{
    std::replace(text.begin(), text.end(), oldChar, newChar);
    return text;
}

std::vector<std::string> SplitString(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    if (separator.empty())
        return pieces;

    // First pass: counts the separators from position 1 on, and stops being exact after the first
    // hit.
    std::size_t count = 0;
    bool exact = true;
    for (std::size_t at = findSeparator(text, separator, 1, exact); at != std::string_view::npos;
         at = findSeparator(text, separator, at + separator.size(), exact)) {
        ++count;
        exact = false;
    }

    // Second pass: cuts at most count pieces, ignoring case throughout. "a;b;c" has a count of 2
    // and gives "a" and "b"; the "c" has no separator behind it and is dropped.
    std::size_t begin = 0;
    std::size_t searchFrom = 1;
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t at = findSeparator(text, separator, searchFrom, false);
        if (at == std::string_view::npos)
            break;  // only when the exact first search skipped a case variant
        pieces.emplace_back(text.substr(begin, at - begin));
        begin = at + separator.size();
        // Later searches start right behind the separator, so two in a row give an empty piece.
        searchFrom = begin;
    }
    return pieces;
}

}  // namespace apptext
