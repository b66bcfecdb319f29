// LIKE with the meaning the programs' statements rely on: case-insensitive, '%' and '_'
// wildcards and "[...]" character classes, so that escaped patterns ("100[%]", "a[_]b",
// "[[]x]") match only the literal text. Works on UTF-8 characters, never on single bytes.
#include "platform/data/dialect_like.h"

#include "platform/win/case_fold.h"
#include "platform/win/text_codec.h"

namespace data {

char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    // Only the shortest form of a character counts, and no surrogates: a longer spelling of a
    // character is no character, so it can never stand for a wildcard or a class bracket.
    char32_t value = 0;
    if (const std::size_t length = win::decodeUtf8Step(s, i, &value); length > 0) {
        i += length;
        return value;
    }
    // A byte that starts no valid sequence stands for itself, in a range no valid character
    // uses, so it only ever matches the same byte.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    ++i;
    return 0x110000 + c;
}

LikePattern::LikePattern(std::string_view pattern, std::optional<char32_t> escape) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        char32_t c = decodeUtf8(pattern, i);
        Token token;
        if (escape && c == *escape) {
            // An escape makes the next character literal; a trailing one stands for itself.
            token.c = i < pattern.size() ? win::foldLower(decodeUtf8(pattern, i)) : win::foldLower(c);
        } else if (c == '%') {
            if (!tokens_.empty() && tokens_.back().kind == Kind::AnyRun)
                continue;
            token.kind = Kind::AnyRun;
        } else if (c == '_') {
            token.kind = Kind::AnyOne;
        } else if (c == '[' && parseClass(pattern, i, token)) {
            token.kind = Kind::Class;
        } else {
            token.c = win::foldLower(c);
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
                (folded >= win::foldLower(low) && folded <= win::foldLower(high))) {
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
                folded = win::foldLower(c);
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
