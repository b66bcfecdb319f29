// The message formatter: one printf conversion engine of our own (locale-free, UTF-8 aware for
// widths and precisions of text) under both the FormatMessage-style and the printf-style scanner.
#include "platform/win/format_message.h"

#include "platform/win/text_codec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace win {
namespace {

// One parsed conversion such as "%-08.3d". The defaults are what a bare "%d" means, and a
// precision of -1 has to stay distinct from 0, because "%d" and "%.0d" print the value 0
// differently.
struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // none given
    char conversion = 0;
};

// Plain ASCII test, independent of the locale and well defined for the negative char values that
// UTF-8 bytes can have.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a printf conversion after the '%' (flags, width, precision, length, conversion). On success
// pos is just past the conversion character.
bool parseConversion(std::string_view text, size_t& pos, Conversion& conv)
{
    // Works on a copy of the position, so pos moves only on success. conv may already hold flags
    // or a width when false is returned, so callers pass a fresh one and drop it on failure.
    size_t i = pos;
    // Flags may come in any order and repeat. A '0' here is always a flag, so the width starts at
    // the first digit 1-9: "05X" gives zero = true and width = 5.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-')
            conv.left = true;
        else if (c == '+')
            conv.plus = true;
        else if (c == ' ')
            conv.space = true;
        else if (c == '#')
            conv.alternate = true;
        else if (c == '0')
            conv.zero = true;
        else
            break;
    }
    constexpr int kLimit = 4096;  // no real text needs wider fields; keeps output bounded
    // Clamping at each digit also keeps the int from overflowing, however many digits the pattern
    // holds.
    for (; i < text.size() && isDigit(text[i]); ++i)
        conv.width = std::min(kLimit, conv.width * 10 + (text[i] - '0'));
    if (i < text.size() && text[i] == '.') {
        // A '.' without digits means precision 0, as in printf, not "none given".
        conv.precision = 0;
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            conv.precision = std::min(kLimit, conv.precision * 10 + (text[i] - '0'));
    }
    // Length modifiers only tell the width of a varargs slot; the argument carries its own type.
    static constexpr std::string_view kLengths[] = {"I64", "I32", "hh", "ll", "h", "l", "L", "q",
                                                    "j", "z", "t", "I", "w"};
    // The first match wins and just one modifier is skipped, so longer spellings must precede
    // their own beginnings. Were "l" tried before "ll", "lld" would leave "ld" and be rejected.
    for (const auto length : kLengths) {
        if (text.substr(i, length.size()) == length) {
            i += length.size();
            break;
        }
    }
    if (i >= text.size())
        return false;
    static constexpr std::string_view kConversions = "diuoxXcsfFeEgG";
    // This is also where '*' widths, "%n" and "%p" are refused, since none of those characters is
    // in the list.
    if (kConversions.find(text[i]) == std::string_view::npos)
        return false;
    conv.conversion = text[i];
    pos = i + 1;
    return true;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" with its two bytes
// counts as one.
size_t codePointCount(std::string_view text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The first n characters of text, never cutting a multi-byte character.
std::string_view firstCodePoints(std::string_view text, size_t n)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // seen advances on lead bytes alone, and the cut falls at the lead byte of character n +
        // 1. For "aéb" with n = 2 the lead bytes are at 0, 1 and 3, so the cut is at 3 and "aé"
        // remains.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n)
            return text.substr(0, i);
    }
    return text;
}

std::string utf8Of(std::uint64_t codePoint)
{
    // Surrogates and values above the Unicode range have no UTF-8 form, so they become a visible
    // "?". The 64-bit parameter lets this check see the full value before it is narrowed.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return "?";
    std::string out;
    appendUtf8(static_cast<char32_t>(codePoint), out);
    return out;
}

// Pads with blanks to the width counted in characters, not bytes, so columns with accented letters
// line up. A body longer than the width is never cut.
std::string pad(std::string body, const Conversion& conv)
{
    const size_t length = codePointCount(body);
    // This return also protects the unsigned subtraction below from wrapping round.
    if (static_cast<size_t>(conv.width) <= length)
        return body;
    const std::string fill(conv.width - length, ' ');
    return conv.left ? body + fill : fill + body;
}

// Sign or prefix, then digits, padded to the width: zeros go between the two when asked for.
std::string padNumber(const std::string& prefix, const std::string& digits, const Conversion& conv,
                      bool zeroAllowed)
{
    const size_t length = prefix.size() + digits.size();
    // The '-' flag overrides '0', as in printf. With width 5, "-" and "42" give "-0042" here,
    // while blank padding would give "  -42".
    if (conv.zero && zeroAllowed && !conv.left && static_cast<size_t>(conv.width) > length)
        return prefix + std::string(conv.width - length, '0') + digits;
    return pad(prefix + digits, conv);
}

// Digits without sign or prefix. The precision is a minimum digit count filled with zeros: 7 with
// precision 3 gives "007".
std::string digitsOf(std::uint64_t value, int base, bool upper, int precision)
{
    std::string digits;
    // Zero with an explicit precision of 0 prints no digits at all, which is the printf rule;
    // formatUnsigned relies on seeing the empty string for "%#.0o".
    if (!(value == 0 && precision == 0)) {
        // The longest case is a 64-bit value in octal, 22 digits, so the conversion cannot run out
        // of room.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
        digits.assign(buffer, result.ptr);
    }
    if (upper)
        for (auto& c : digits)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (precision > 0 && digits.size() < static_cast<size_t>(precision))
        digits.insert(0, precision - digits.size(), '0');
    return digits;
}

// Drops the fraction (3.9 becomes 3, -3.9 becomes -3) and clamps to the 64-bit range. The checks
// must come before the cast, because casting a NaN or an out-of-range double is undefined
// behaviour.
std::int64_t truncatedToSigned(double value)
{
    if (std::isnan(value))
        return 0;
    // The constant is 2^63. The largest int64 has no exact double, so the comparison has to
    // include equality.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The bit pattern an unsigned conversion shows for a signed value: a negative value that fits in
// 32 bits shows as a 32-bit unsigned number (-1 is FFFFFFFF, as stored texts expect), larger ones
// in 64 bits.
std::uint64_t unsignedPattern(std::int64_t value)
{
    if (value < 0 && value >= std::numeric_limits<std::int32_t>::min())
        return static_cast<std::uint32_t>(value);
    return static_cast<std::uint64_t>(value);
}

std::string shortestReal(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatSigned(std::int64_t value, const Conversion& conv)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest int64 correct; its magnitude, 2^63, does
    // not fit in a signed value.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : value;
    const std::string sign = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    // An explicit precision turns the '0' flag off, as in printf: 7 through "%05.3d" is "  007",
    // not "00007".
    return padNumber(sign, digitsOf(magnitude, 10, false, conv.precision), conv, conv.precision < 0);
}

std::string formatUnsigned(std::uint64_t value, const Conversion& conv)
{
    const char letter = conv.conversion;
    const int base = letter == 'o' ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
    std::string digits = digitsOf(value, base, letter == 'X', conv.precision);
    std::string prefix;
    // The prefix is handed over apart from the digits so zeros land after it: 255 through "%#06x"
    // is "0x00ff". Zero gets no prefix.
    if (conv.alternate && base == 16 && value != 0)
        prefix = letter == 'X' ? "0X" : "0x";
    // For octal, '#' only guarantees a leading zero, so none is added when the precision already
    // supplied one: 8 gives "010" with both "%#o" and "%#.3o". Empty digits become "0".
    if (conv.alternate && base == 8 && (digits.empty() || digits[0] != '0'))
        digits.insert(0, 1, '0');
    return padNumber(prefix, digits, conv, conv.precision < 0);
}

std::string formatReal(double value, const Conversion& conv)
{
    const char letter = conv.conversion;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const auto format = lower == 'f' ? std::chars_format::fixed
                        : lower == 'e' ? std::chars_format::scientific
                                       : std::chars_format::general;
    const int precision = conv.precision < 0 ? 6 : conv.precision;
    // Room for the 309 integer digits of the largest double plus the precision.
    std::string digits(static_cast<size_t>(precision) + 400, '\0');
    // Converts the magnitude alone; the sign is added below so that zero padding can go between
    // sign and digits.
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value), format, precision);
    digits.resize(result.ec == std::errc() ? static_cast<size_t>(result.ptr - digits.data()) : 0);
    if (letter != lower)
        for (auto& c : digits)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // signbit rather than a comparison with 0, so negative zero keeps its "-". A NaN never shows a
    // minus.
    const std::string sign = std::signbit(value) && !std::isnan(value) ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    // Infinity and NaN are padded with blanks even under the '0' flag, as "00inf" would not be
    // readable.
    return padNumber(sign, digits, conv, std::isfinite(value));
}

std::string formatText(std::string_view text, const Conversion& conv)
{
    // The precision cuts before the width pads: "héllo" through "%-5.2s" becomes "hé" and three
    // blanks.
    if (conv.precision >= 0)
        text = firstCodePoints(text, conv.precision);
    return pad(std::string(text), conv);
}

// One argument through one conversion. A text given to a number conversion is shown as text,
// and a number given to "s" as its decimal text, so a wrong pairing still says something useful.
std::string formatArgument(const MessageArg& arg, const Conversion& conv)
{
    using Kind = MessageArg::Kind;
    switch (conv.conversion) {
    case 'd':
    case 'i':
        switch (arg.kind()) {
        case Kind::Signed: return formatSigned(arg.signedValue(), conv);
        // Stays unsigned all the way, so values above the int64 maximum do not turn negative under
        // "%d".
        case Kind::Unsigned: {
            Conversion asUnsigned = conv;
            asUnsigned.conversion = 'u';
            return formatUnsigned(arg.unsignedValue(), asUnsigned);
        }
        case Kind::Real: return formatSigned(truncatedToSigned(arg.realValue()), conv);
        case Kind::Text: return formatText(arg.text(), conv);
        }
        break;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        switch (arg.kind()) {
        case Kind::Signed: return formatUnsigned(unsignedPattern(arg.signedValue()), conv);
        case Kind::Unsigned: return formatUnsigned(arg.unsignedValue(), conv);
        case Kind::Real: return formatUnsigned(unsignedPattern(truncatedToSigned(arg.realValue())), conv);
        case Kind::Text: return formatText(arg.text(), conv);
        }
        break;
    case 'c':
        switch (arg.kind()) {
        // A negative number becomes a large unsigned pattern, beyond any code point, and so shows
        // as "?".
        case Kind::Signed: return pad(utf8Of(unsignedPattern(arg.signedValue())), conv);
        case Kind::Unsigned: return pad(utf8Of(arg.unsignedValue()), conv);
        case Kind::Real: return pad(utf8Of(unsignedPattern(truncatedToSigned(arg.realValue()))), conv);
        case Kind::Text: return pad(std::string(firstCodePoints(arg.text(), 1)), conv);
        }
        break;
    case 's':
        switch (arg.kind()) {
        // The number goes through the text path, so a precision cuts its characters: 12345 through
        // "%.3s" is "123".
        case Kind::Signed: return formatText(std::to_string(arg.signedValue()), conv);
        case Kind::Unsigned: return formatText(std::to_string(arg.unsignedValue()), conv);
        case Kind::Real: return formatText(shortestReal(arg.realValue()), conv);
        case Kind::Text: return formatText(arg.text(), conv);
        }
        break;
    default:  // f F e E g G
        switch (arg.kind()) {
        // Whole numbers beyond 2^53 may be rounded here, since a double cannot hold them all
        // exactly.
        case Kind::Signed: return formatReal(static_cast<double>(arg.signedValue()), conv);
        case Kind::Unsigned: return formatReal(static_cast<double>(arg.unsignedValue()), conv);
        case Kind::Real: return formatReal(arg.realValue(), conv);
        case Kind::Text: return formatText(arg.text(), conv);
        }
        break;
    }
    return {};
}

// Handles "%<number>" or "%<number>!conv!" at pattern[pos] == '%' with a digit 1-9 after it.
// Appends the insert (or, without its argument or with a broken conv, the pattern text) and
// returns the position after it.
size_t appendInsert(std::string_view pattern, size_t pos, const MessageArgs& args, std::string& out)
{
    size_t i = pos + 1;
    size_t number = pattern[i++] - '0';
    // At most two digits belong to the number: "%123" is insert 12 followed by a plain "3".
    if (i < pattern.size() && isDigit(pattern[i]))
        number = number * 10 + (pattern[i++] - '0');

    Conversion conv;
    conv.conversion = 's';
    if (i < pattern.size() && pattern[i] == '!') {
        const size_t close = pattern.find('!', i + 1);
        Conversion parsed;
        size_t convPos = 0;
        const std::string_view convText =
            close == std::string_view::npos ? std::string_view() : pattern.substr(i + 1, close - i - 1);
        // The conversion must fill everything between the two '!'. For "%1!dx!" parsing stops
        // before the "x", so "%1" is written and the returned position is that of the first '!'.
        if (close == std::string_view::npos || !parseConversion(convText, convPos, parsed) || convPos != convText.size()) {
            out.append(pattern.substr(pos, i - pos));  // "%1" kept; the rest is copied as plain text
            return i;
        }
        conv = parsed;
        i = close + 1;
    }
    // number is at least 1 because the caller checked the first digit, so number - 1 cannot wrap.
    // A missing argument leaves the whole insert in place, including its "!conv!" part.
    if (number > args.size())
        out.append(pattern.substr(pos, i - pos));
    else
        out += formatArgument(args[number - 1], conv);
    return i;
}

}  // namespace

// Copies plain text up to each '%' and then handles one insert or escape. Inserted text goes
// straight to out while i moves through the pattern alone, which is why a '%' inside an argument
// is never interpreted.
std::string formatMessage(std::string_view pattern, const MessageArgs& args)
{
    std::string out;
    out.reserve(pattern.size() + 32);
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t percent = pattern.find('%', i);
        // A single '%' as the last character has nothing to escape and is copied with the
        // remaining text.
        if (percent == std::string_view::npos || percent + 1 >= pattern.size()) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, percent - i));
        const char next = pattern[percent + 1];
        if (next >= '1' && next <= '9') {
            i = appendInsert(pattern, percent, args, out);
            continue;
        }
        switch (next) {
        case '0': return out;
        case 'n': out += "\r\n"; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '%':
        case ' ':
        case '.':
        case '!': out += next; break;
        // Copies the '%' and one byte. If that byte starts a multi-byte character, the next round
        // copies the rest right behind it, so the character stays whole.
        default: out.append(pattern.substr(percent, 2)); break;
        }
        i = percent + 2;
    }
    return out;
}

// Shares the conversion engine with formatMessage but takes arguments strictly by position. A
// blank is a flag, so "100% sure" contains the conversion "% s" and uses up an argument; a literal
// percent sign has to be doubled.
std::string formatPrintf(std::string_view pattern, const MessageArgs& args)
{
    std::string out;
    out.reserve(pattern.size() + 32);
    size_t nextArg = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t percent = pattern.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, percent - i));
        if (percent + 1 < pattern.size() && pattern[percent + 1] == '%') {
            out += '%';
            i = percent + 2;
            continue;
        }
        Conversion conv;
        size_t end = percent + 1;
        // Only the '%' is written and scanning resumes right after it, so the rest of an unknown
        // conversion comes out as plain text and no argument is used up.
        if (!parseConversion(pattern, end, conv)) {
            out += '%';
            i = percent + 1;
            continue;
        }
        if (nextArg < args.size())
            out += formatArgument(args[nextArg++], conv);
        else
            out.append(pattern.substr(percent, end - percent));
        i = end;
    }
    return out;
}

}  // namespace win
