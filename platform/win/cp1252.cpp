// Conversion between UTF-8 and Windows code page 1252, and the rule that tells the two apart.
#include "platform/win/cp1252.h"

#include <array>

#include "platform/win/text_codec.h"

namespace win {
namespace {

// The characters of the bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encodeChar(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == code)
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

char32_t cp1252Char(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    return kHigh[byte - 0x80];
}

namespace {

// The UTF-8 of a code-page byte.
void appendCp1252(unsigned char byte, std::string& out) {
    const char32_t code = cp1252Char(byte);
    appendUtf8(code == 0 && byte != 0 ? char32_t{0xFFFD} : code, out);
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        std::size_t length = decodeUtf8Step(utf8, pos, &code);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        out += encodeChar(code);
        pos += length;
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        appendCp1252(static_cast<unsigned char>(c), out);
    return out;
}

bool isUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t code = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = decodeUtf8Step(bytes, pos, &code);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

namespace {

void appendUtf8OrCp1252(std::string_view bytes, std::string& out) {
    std::size_t pos = 0;
    char32_t code = 0;
    while (pos < bytes.size()) {
        const std::size_t length = decodeUtf8Step(bytes, pos, &code);
        if (length == 0) {
            appendCp1252(static_cast<unsigned char>(bytes[pos]), out);
            ++pos;
            continue;
        }
        out.append(bytes.substr(pos, length));
        pos += length;
    }
}

// The length of the lead byte's sequence, 0 for a byte that leads none.
std::size_t sequenceLength(unsigned char byte) {
    return byte >= 0xC2 && byte <= 0xDF ? 2 : (byte & 0xF0) == 0xE0 ? 3 : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
}

// The bytes at pos that begin a well-formed sequence, at least the byte at pos: the lead byte
// and the continuation bytes after it that each stand where a well-formed sequence has them
// (E0 takes A0 to BF second, ED 80 to 9F, F0 90 to BF, F4 80 to 8F). Where no sequence is
// well-formed, they are the sequence cut short; a malformed run of full length (E0 80 80) has
// only its lead byte in it, the rest are stray bytes of their own.
std::size_t cutSequenceLength(std::string_view bytes, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const std::size_t need = sequenceLength(lead);
    std::size_t length = 1;
    for (; length < need && pos + length < bytes.size(); ++length) {
        const auto next = static_cast<unsigned char>(bytes[pos + length]);
        const unsigned char low = length == 1 && lead == 0xE0 ? 0xA0 : length == 1 && lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = length == 1 && lead == 0xED ? 0x9F : length == 1 && lead == 0xF4 ? 0x8F : 0xBF;
        if (next < low || next > high)
            break;
    }
    return length;
}

// The bytes at the end of the text that begin a sequence it cuts short.
std::size_t cutSequenceBytes(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: its lead comes before
        return sequenceLength(byte) > back ? back : 0;
    }
    return 0;
}

}  // namespace

void TextEncodingEvidence::add(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t code = 0;
    while (pos < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        if (byte < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = decodeUtf8Step(bytes, pos, &code);
        if (length > 0) {
            const bool codePagePair = length == 2 && (byte == 0xC4 || byte == 0xD6 || byte == 0xDC || byte == 0xDF);
            utf8Sequences_ += !codePagePair;
            pos += length;
            continue;
        }
        // A stray byte, or a sequence cut short, which counts once.
        ++strayBytes_;
        pos += cutSequenceLength(bytes, pos);
    }
}

TextEncoding TextEncodingEvidence::encoding() const {
    if (strayBytes_ == 0)
        return TextEncoding::Utf8;
    return utf8Sequences_ >= strayBytes_ ? TextEncoding::Utf8WithStrayBytes : TextEncoding::Cp1252;
}

TextEncoding textEncodingOf(std::string_view bytes) {
    TextEncodingEvidence evidence;
    evidence.add(bytes);
    return evidence.encoding();
}

std::string decodeText(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Cp1252:
        return cp1252ToUtf8(bytes);
    case TextEncoding::Utf8WithStrayBytes: {
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 8);
        appendUtf8OrCp1252(bytes, out);
        return out;
    }
    case TextEncoding::Utf8:
        break;
    }
    // Said to be UTF-8: a byte that is not (a text changed since) still reads as the code page.
    return isUtf8(bytes) ? std::string(bytes) : decodeText(bytes, TextEncoding::Utf8WithStrayBytes);
}

std::string utf8OrCp1252ToUtf8(std::string_view bytes) {
    const TextEncoding encoding = textEncodingOf(bytes);
    return encoding == TextEncoding::Utf8 ? std::string(bytes) : decodeText(bytes, encoding);
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return bytes.starts_with(kMark) ? bytes.substr(kMark.size()) : bytes;
}

std::string fileTextToUtf8(std::string_view bytes) {
    return utf8OrCp1252ToUtf8(withoutByteOrderMark(bytes));
}

std::string Utf8OrCp1252Decoder::take(std::string_view part) {
    if (encoding_ == TextEncoding::Cp1252)
        return cp1252ToUtf8(part);  // one byte, one character: nothing waits
    std::string bytes = std::move(waiting_);
    bytes += part;
    const std::size_t cut = cutSequenceBytes(bytes);
    waiting_.assign(bytes, bytes.size() - cut, cut);
    bytes.resize(bytes.size() - cut);
    return decodeText(bytes, TextEncoding::Utf8WithStrayBytes);
}

std::string Utf8OrCp1252Decoder::finish() {
    std::string out = decodeText(waiting_, TextEncoding::Utf8WithStrayBytes);
    waiting_.clear();
    return out;
}

}  // namespace win
