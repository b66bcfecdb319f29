// The literal start of a LIKE pattern as ranges that NOCASE and the dialect's like() agree on.
#include "platform/data/like_range.h"

#include "platform/win/case_fold.h"
#include "platform/win/text_codec.h"

#include <array>
#include <optional>

namespace data {
namespace {

// For each ASCII character, the lowest and highest character outside ASCII that lower-folds to
// it or to its other case; none for most.
struct Outsiders {
    char32_t lowest = 0;
    char32_t highest = 0;
};

const std::array<Outsiders, 128>& outsidersOf()
{
    static const std::array<Outsiders, 128> table = [] {
        std::array<Outsiders, 128> found{};
        auto note = [&](char32_t ascii, char32_t c) {
            Outsiders& o = found[ascii];
            if (o.lowest == 0 || c < o.lowest)
                o.lowest = c;
            if (c > o.highest)
                o.highest = c;
        };
        for (char32_t c = 0x80; c < 0x20000; ++c) {
            const char32_t folded = win::foldLower(c);
            if (folded >= 0x80)
                continue;
            note(folded, c);
            if (folded >= 'a' && folded <= 'z')
                note(folded - 32, c);
            else if (folded >= 'A' && folded <= 'Z')
                note(folded + 32, c);
        }
        return found;
    }();
    return table;
}

// The literal character at pattern[i], moving i past it; nothing where a wildcard, a class of
// more than one character or a character outside the ranges' alphabet begins.
std::optional<char> literalAt(std::string_view pattern, std::size_t& i)
{
    char c = pattern[i];
    std::size_t length = 1;
    if (c == '%' || c == '_')
        return std::nullopt;
    if (c == '[') {
        if (i + 2 >= pattern.size() || pattern[i + 2] != ']' || pattern[i + 1] == '^')
            return std::nullopt;
        c = pattern[i + 1];
        length = 3;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\'' || c == '\\')
        return std::nullopt;
    i += length;
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Every text that starts with the given text sorts below this under NOCASE: its last character
// raised (stepping over the apostrophe and backslash, which would end or escape a literal).
std::string above(std::string text)
{
    char& last = text.back();
    last = static_cast<char>(last + 1);
    if (last == '\'' || last == '\\')
        last = static_cast<char>(last + 1);
    return text;
}

}  // namespace

std::vector<LikeRange> likePrefixRanges(std::string_view pattern)
{
    std::string prefix;
    std::vector<LikeRange> ranges;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::optional<char> c = literalAt(pattern, i);
        if (!c)
            break;
        // Texts with an outside character in this place sort apart from the ASCII ones.
        if (const Outsiders& o = outsidersOf()[static_cast<unsigned char>(*c)]; o.lowest != 0) {
            LikeRange outside{prefix, prefix, true};
            win::appendUtf8(o.lowest, outside.low);
            win::appendUtf8(o.highest + 1, outside.high);
            ranges.push_back(std::move(outside));
        }
        prefix += *c;
    }
    if (prefix.empty())
        return {};
    ranges.insert(ranges.begin(), LikeRange{prefix, above(prefix)});
    return ranges;
}

}  // namespace data
