// Inside the dialect adapter: a LIKE pattern compiled once, so a statement that compares many
// rows with the same pattern parses it only once, and the UTF-8 reading it is built on.
#pragma once

#include "platform/data/dialect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

// The character at s[i], moving i past it. Bytes that start no valid sequence (also overlong
// forms and surrogates) are returned one at a time, mapped above the Unicode range so they
// never equal a real character.
char32_t decodeUtf8(std::string_view s, std::size_t& i);

class LikePattern {
public:
    LikePattern(std::string_view pattern, std::optional<char32_t> escape);
    bool matches(std::string_view text) const;

private:
    enum class Kind { Literal, AnyOne, AnyRun, Class };
    struct Token {
        Kind kind = Kind::Literal;
        char32_t c = 0;  // Literal, folded
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;  // Class, as written
        bool accepts(char32_t original, char32_t folded) const;
    };
    static bool parseClass(std::string_view pattern, std::size_t& i, Token& token);

    std::vector<Token> tokens_;
};

}  // namespace data
