// Text forms of registry roots, key paths and values for the registry command-line tool.
#include "platform/win/registry_format.h"

#include "platform/win/text_codec.h"

namespace win {
namespace {

// Converts between registry data and the text typed or printed for it. Parsing splits a root from
// its key path, reads a type name and turns typed data into a RegValue, answering nullopt for bad
// input. Formatting works in layers: the bare data, then the data with its type in front, then a
// full line that starts with the root and key path. The functions keep no state between calls, so
// their order does not matter.
constexpr const char* kHexDigits = "0123456789abcdef";

std::string upperAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// The empty test comes first because front() and back() need at least one character. An unquoted
// '\' would read as part of the key path, and '=' as the separator before the data.
bool nameNeedsQuotes(const std::string& name)
{
    if (name.empty() || name.front() == ' ' || name.back() == ' ')
        return true;
    for (unsigned char c : name) {
        if (c == '\\' || c == '=' || c == '"' || isControl(c))
            return true;
    }
    return false;
}

std::string joinKey(Hive hive, const std::string& keyPath)
{
    std::string line = hiveShortName(hive);
    line += '\\';
    if (!keyPath.empty())
        line += keyPath + '\\';
    return line;
}

std::optional<std::uint32_t> parseNumber(const std::string& data)
{
    // The size must exceed 2, so a bare 0x is taken as decimal and rejected at the x.
    const bool hex = data.size() > 2 && data[0] == '0' && (data[1] == 'x' || data[1] == 'X');
    const std::size_t start = hex ? 2 : 0;
    const unsigned base = hex ? 16 : 10;
    if (data.size() == start)
        return std::nullopt;
    std::uint64_t n = 0;
    for (std::size_t i = start; i < data.size(); ++i) {
        const int digit = hexDigitValue(data[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return std::nullopt;
        n = n * base + static_cast<unsigned>(digit);
        // Testing after each digit keeps n below 2^32 before the next multiplication, so the
        // 64-bit value cannot wrap however long the input is: 4294967295 passes, 4294967296 stops
        // at its last digit.
        if (n > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

}  // namespace

const char* hiveShortName(Hive hive)
{
    return hive == Hive::LocalMachine ? "HKLM" : "HKCU";
}

std::optional<Hive> parseHive(const std::string& name)
{
    const std::string upper = upperAscii(name);
    if (upper == "HKLM" || upper == "HKEY_LOCAL_MACHINE")
        return Hive::LocalMachine;
    if (upper == "HKCU" || upper == "HKEY_CURRENT_USER")
        return Hive::CurrentUser;
    return std::nullopt;
}

std::optional<RegPath> parseRegPath(const std::string& text)
{
    const std::size_t cut = text.find('\\');
    const auto hive = parseHive(text.substr(0, cut));
    if (!hive)
        return std::nullopt;
    // Without a '\' the whole text was the root and the key is empty; HKCU\Software\RUR gives
    // CurrentUser and Software\RUR.
    return RegPath{*hive, cut == std::string::npos ? std::string() : text.substr(cut + 1)};
}

std::string regTypeName(RegType type)
{
    switch (type) {
    case RegType::Text: return "sz";
    case RegType::Number: return "dword";
    case RegType::Binary: return "binary";
    }
    // A RegType can hold a number outside its three names; such a type prints as, say, type7,
    // which parseRegTypeName does not accept.
    return "type" + std::to_string(static_cast<int>(type));
}

std::optional<RegType> parseRegTypeName(const std::string& name)
{
    std::string upper = upperAscii(name);
    if (upper.rfind("REG_", 0) == 0)
        upper.erase(0, 4);
    if (upper == "SZ")
        return RegType::Text;
    if (upper == "DWORD")
        return RegType::Number;
    if (upper == "BINARY")
        return RegType::Binary;
    return std::nullopt;
}

std::string formatRegData(const RegValue& value)
{
    switch (value.type) {
    case RegType::Text: return value.text;
    case RegType::Number: return std::to_string(value.number);
    case RegType::Binary: break;
    }
    // Binary data gets here, as does a type without a case above. Each byte gives two digits, so
    // 0x0a becomes 0a.
    std::string hex;
    hex.reserve(value.bytes.size() * 2);
    for (unsigned char b : value.bytes) {
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 0x0F];
    }
    return hex;
}

std::string formatRegDumpData(const RegValue& value)
{
    const std::string data = formatRegData(value);
    return regTypeName(value.type) + ':' + (value.type == RegType::Text ? quoteRegText(data) : data);
}

std::string quoteRegText(std::string_view text)
{
    std::string out = "\"";
    // Unsigned bytes keep values from 0x80 up, such as UTF-8 sequences, out of the control range
    // and make c >> 4 a valid index into kHexDigits.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (isControl(c)) {
                out += "\\x";
                out += kHexDigits[c >> 4];
                out += kHexDigits[c & 0x0F];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + '"';
}

std::string formatRegKeyLine(Hive hive, const std::string& keyPath)
{
    return joinKey(hive, keyPath);
}

std::string formatRegValueLine(Hive hive, const std::string& keyPath, const std::string& name, const RegValue& value)
{
    return joinKey(hive, keyPath) + (nameNeedsQuotes(name) ? quoteRegText(name) : name) + " = " + formatRegDumpData(value);
}

std::optional<RegValue> parseRegData(RegType type, const std::string& data, std::string& error)
{
    switch (type) {
    case RegType::Text:
        return RegValue::ofText(data);
    case RegType::Number:
        if (const auto n = parseNumber(data))
            return RegValue::ofNumber(*n);
        error = "a dword is a decimal or 0x hexadecimal number from 0 to 4294967295: " + data;
        return std::nullopt;
    case RegType::Binary:
        break;
    }
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const int hi = hexDigitValue(data[i]);
        const int lo = hexDigitValue(data[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    // Catches both an odd length and the early break: 0a1 yields one byte, and 2 is not 3; 0g
    // yields none, and 0 is not 2. Empty data passes as zero bytes.
    if (bytes.size() * 2 != data.size()) {
        error = "binary data is an even number of hex digits: " + data;
        return std::nullopt;
    }
    return RegValue::ofBytes(std::move(bytes));
}

}  // namespace win
