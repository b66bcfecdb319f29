// Escaping of values for SQL string literals and LIKE patterns, character by character over
// UTF-8 text. Bytes that begin no well-formed UTF-8 sequence are taken one at a time as the
// code-page characters they were in older data.
#include "base/text/sql_escape.h"

#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>

namespace apptext {

namespace {

constexpr std::string_view kApostropheEscape = "\\x27";
constexpr std::string_view kBackslashEscape = "\\x5C";
constexpr std::string_view kEuroText = "EUR";
constexpr std::string_view kEuroSign = "\xE2\x82\xAC";          // U+20AC
constexpr std::string_view kRightSingleQuote = "\xE2\x80\x99";  // U+2019
constexpr unsigned char kCodePageEuro = 0x80;
constexpr unsigned char kCodePageRightQuote = 0x92;
// The most a literal's replacement writes for one byte of the source: "\x27" for an apostrophe.
constexpr std::size_t kMostBytesPerSourceByte =
    std::max({kApostropheEscape.size(), kBackslashEscape.size(), kEuroText.size()});

// Length of the well-formed UTF-8 sequence starting at text[pos]; 0 when the byte starts none
// (a continuation byte, a cut sequence, an overlong form, a surrogate or a value above U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos)
{
    char32_t code = 0;
    return win::decodeUtf8Step(text, pos, &code);
}

enum class Target { Literal, LikePattern };

// What one character (or one stray byte) becomes; the character itself when nothing special.
std::string_view replacementOf(std::string_view character, bool strayByte, Target target)
{
    if (strayByte) {
        const auto byte = static_cast<unsigned char>(character[0]);
        if (byte == kCodePageEuro)
            return kEuroText;
        if (byte == kCodePageRightQuote && target == Target::Literal)
            return kApostropheEscape;
        return character;
    }
    if (character == "'")
        return kApostropheEscape;
    if (character == "\\")
        return kBackslashEscape;
    if (character == kEuroSign)
        return kEuroText;
    if (target == Target::Literal) {
        if (character == kRightSingleQuote)
            return kApostropheEscape;
    } else {
        if (character == "%")
            return "[%]";
        if (character == "_")
            return "[_]";
        if (character == "[")
            return "[[]";
    }
    return character;
}

// How the size limit is counted: in characters for texts (the sizes were bytes of a single-byte
// code page, so a value of umlauts is cut where its single-byte form was), in bytes where the
// result must fit a buffer.
enum class Count { Characters, Bytes };

// The escaped text; `kept` (when given) receives how many bytes of the source it carries.
std::string escape(std::string_view source, std::size_t size, Target target, Count count, std::size_t* kept = nullptr)
{
    std::string out;
    if (kept)
        *kept = 0;
    if (size < 5)
        return out;
    source = source.substr(0, source.find('\0'));
    const std::size_t stopMark = size - 4;
    std::size_t written = 0;
    std::size_t pos = 0;
    while (pos < source.size() && written < stopMark) {
        std::size_t length = utf8SequenceLength(source, pos);
        const bool stray = length == 0;
        if (stray)
            length = 1;
        const std::string_view piece = replacementOf(source.substr(pos, length), stray, target);
        out += piece;
        // A replacement is ASCII and counts its bytes; a character passed whole counts once.
        const bool passedWhole = piece.data() == source.data() + pos;
        written += (count == Count::Characters && passedWhole) ? 1 : piece.size();
        pos += length;
    }
    if (kept)
        *kept = pos;
    return out;
}

}  // namespace

std::string StoredSqlString(std::string_view source, std::size_t size)
{
    const std::string escaped = escape(source, size, Target::Literal, Count::Characters);
    std::string text;
    text.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const std::string_view rest = std::string_view(escaped).substr(i);
        if (rest.starts_with(kApostropheEscape) || rest.starts_with(kBackslashEscape)) {
            text += rest.starts_with(kApostropheEscape) ? '\'' : '\\';
            i += kApostropheEscape.size() - 1;
        } else {
            text += escaped[i];
        }
    }
    return text;
}

namespace {

char* escapeInto(char* destination, const char* source, std::size_t size, Target target)
{
    if (!destination || !source || size == 0)
        return nullptr;
    std::memset(destination, 0, size);
    const std::string escaped = escape(source, size, target, Count::Bytes);
    std::memcpy(destination, escaped.data(), escaped.size());
    return destination;
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string EscapeSqlString(std::string_view source, std::size_t size)
{
    return escape(source, size, Target::Literal, Count::Characters);
}

std::string EscapeSqlName(std::string_view name)
{
    name = name.substr(0, name.find('\0'));
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (c == '\'')
            out += kApostropheEscape;
        else if (c == '\\')
            out += kBackslashEscape;
        else
            out += c;
    }
    return out;
}

bool EscapeKeepsWhole(std::string_view source, std::size_t size)
{
    // Room for the longest replacement of every byte: the limit cannot end it.
    if (size >= 5 && source.size() <= (size - 4) / kMostBytesPerSourceByte &&
        source.find('\0') == std::string_view::npos)
        return true;
    std::size_t kept = 0;
    escape(source, size, Target::Literal, Count::Characters, &kept);
    return kept == source.size();
}

std::string EscapeLikePattern(std::string_view source, std::size_t size)
{
    return escape(source, size, Target::LikePattern, Count::Characters);
}

char* EscapeSqlString(char* destination, const char* source, std::size_t size)
{
    return escapeInto(destination, source, size, Target::Literal);
}

char* EscapeLikePattern(char* destination, const char* source, std::size_t size)
{
    return escapeInto(destination, source, size, Target::LikePattern);
}

std::string UserWildcardsToLike(std::string text)
{
    for (char& c : text) {
        if (c == '*')
            c = '%';
        else if (c == '?')
            c = '_';
    }
    return text;
}

bool IsPlainIdentifier(std::string_view name)
{
    constexpr std::size_t kMaxLength = 128;
    if (name.empty() || name.size() > kMaxLength)
        return false;
    if (!isAsciiLetter(name[0]) && name[0] != '_')
        return false;
    for (char c : name) {
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

}  // namespace apptext
