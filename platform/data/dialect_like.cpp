// LIKE with the meaning the programs' statements rely on: case-insensitive, '%' and '_'
// wildcards and "[...]" character classes, so that escaped patterns ("100[%]", "a[_]b",
// "[[]x]") match only the literal text. Works on UTF-8 characters, never on single bytes.
#include "platform/data/dialect_like.h"

namespace data {

char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // C0 and C1 could only begin overlong forms of ASCII ("\xC0\xA5" for '%'), F5 and up
    // values beyond Unicode: none of them starts a character.
    std::size_t length = c < 0x80                 ? 1
                         : c >= 0xC2 && c <= 0xDF ? 2
                         : (c & 0xF0) == 0xE0     ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
    if (length > 1 && i + length <= s.size()) {
        char32_t value = c & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length && valid; ++k) {
            unsigned char b = static_cast<unsigned char>(s[i + k]);
            valid = (b & 0xC0) == 0x80;
            value = (value << 6) | (b & 0x3F);
        }
        // The shortest form only, and no surrogates: a longer spelling of a character is no
        // character, so it can never stand for a wildcard or a class bracket.
        if (length == 3)
            valid = valid && value >= 0x800 && (value < 0xD800 || value > 0xDFFF);
        if (length == 4)
            valid = valid && value >= 0x10000 && value <= 0x10FFFF;
        if (valid) {
            i += length;
            return value;
        }
    }
    // ASCII, or a byte that starts no valid sequence: it stands for itself, in a range no
    // valid character uses, so it only ever matches the same byte.
    ++i;
    return c < 0x80 ? c : 0x110000 + c;
}

char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c < 0x100) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return c + 32;
        return c == 0xB5 ? 0x3BC : c;  // micro sign folds to Greek mu
    }
    if (c < 0x180) {  // Latin Extended-A: mostly pairs of upper (even) and lower (odd)
        if (c == 0x130)
            return 'i';
        if (c == 0x178)
            return 0xFF;
        if (c == 0x17F)
            return 's';
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c + 1 : c;
        if (c == 0x131 || c == 0x138 || c == 0x149)
            return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x370 && c < 0x400) {  // Greek
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
            return c + 32;
        if (c == 0x386)
            return 0x3AC;
        if (c >= 0x388 && c <= 0x38A)
            return c + 37;
        if (c == 0x38C)
            return 0x3CC;
        if (c == 0x38E || c == 0x38F)
            return c + 63;
        return c == 0x3C2 ? 0x3C3 : c;  // final sigma folds to sigma
    }
    if (c >= 0x400 && c < 0x460) {  // Cyrillic
        if (c < 0x410)
            return c + 80;
        if (c < 0x430)
            return c + 32;
        return c;
    }
    return c == 0x1E9E ? 0xDF : c;  // capital sharp s
}

LikePattern::LikePattern(std::string_view pattern, std::optional<char32_t> escape) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        char32_t c = decodeUtf8(pattern, i);
        Token token;
        if (escape && c == *escape) {
            // An escape makes the next character literal; a trailing one stands for itself.
            token.c = i < pattern.size() ? foldCase(decodeUtf8(pattern, i)) : foldCase(c);
        } else if (c == '%') {
            if (!tokens_.empty() && tokens_.back().kind == Kind::AnyRun)
                continue;
            token.kind = Kind::AnyRun;
        } else if (c == '_') {
            token.kind = Kind::AnyOne;
        } else if (c == '[' && parseClass(pattern, i, token)) {
            token.kind = Kind::Class;
        } else {
            token.c = foldCase(c);
        }
        tokens_.push_back(std::move(token));
    }
}

// Reads a class after its '[' into token; on success i stands after its ']'. A ']' right after
// "[" or "[^" is a member; '-' between two characters makes a range; a '[' without its ']'
// is not a class (false, i unchanged) and stands for itself.
bool LikePattern::parseClass(std::string_view pattern, std::size_t& i, Token& token) {
    std::size_t j = i;
    if (j < pattern.size() && pattern[j] == '^') {
        token.negated = true;
        ++j;
    }
    std::vector<char32_t> members;
    bool first = true;
    while (j < pattern.size()) {
        if (pattern[j] == ']' && !first)
            break;
        members.push_back(decodeUtf8(pattern, j));
        first = false;
    }
    if (j >= pattern.size()) {
        token.negated = false;
        return false;
    }
    i = j + 1;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (k + 2 < members.size() && members[k + 1] == '-') {
            token.ranges.push_back({members[k], members[k + 2]});
            k += 2;
        } else {
            token.ranges.push_back({members[k], members[k]});
        }
    }
    return true;
}

bool LikePattern::Token::accepts(char32_t original, char32_t folded) const {
    switch (kind) {
    case Kind::AnyOne:
        return true;
    case Kind::Literal:
        return c == folded;
    case Kind::Class: {
        bool inside = false;
        for (const auto& [low, high] : ranges) {
            if ((original >= low && original <= high) ||
                (folded >= foldCase(low) && folded <= foldCase(high))) {
                inside = true;
                break;
            }
        }
        return inside != negated;
    }
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool LikePattern::matches(std::string_view text) const {
    const std::size_t n = tokens_.size();
    std::size_t p = 0;
    std::size_t t = 0;
    // Backtracking point of the last '%': the token after it and where in the text it resumes.
    std::size_t runToken = SIZE_MAX;
    std::size_t runText = 0;
    while (t < text.size()) {
        if (p < n && tokens_[p].kind == Kind::AnyRun) {
            runToken = ++p;
            runText = t;
            continue;
        }
        if (p < n) {
            // ASCII, by far the most common, is read and folded here without the general decoder.
            std::size_t next = t;
            char32_t c;
            char32_t folded;
            const unsigned char byte = static_cast<unsigned char>(text[t]);
            if (byte < 0x80) {
                ++next;
                c = byte;
                folded = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
            } else {
                c = decodeUtf8(text, next);
                folded = foldCase(c);
            }
            if (tokens_[p].accepts(c, folded)) {
                ++p;
                t = next;
                continue;
            }
        }
        if (runToken == SIZE_MAX)
            return false;
        decodeUtf8(text, runText);  // let the last '%' take one more character
        p = runToken;
        t = runText;
    }
    while (p < n && tokens_[p].kind == Kind::AnyRun)
        ++p;
    return p == n;
}

bool likeMatch(std::string_view pattern, std::string_view text, std::optional<char32_t> escape) {
    return LikePattern(pattern, escape).matches(text);
}

}  // namespace data
