// Escaping of mail text for log lines.
#include "email/store/log_text.h"

#include <cstdio>

namespace emailstore {

// Cuts the text first and escapes it byte by byte afterwards, so the result can be longer than
// maxLength, up to four times for control bytes.
std::string LogSafe(std::string_view text, std::size_t maxLength)
{
    if (text.size() > maxLength)
        text = text.substr(0, maxLength);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would otherwise count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else
            out += c;
    }
    return out;
}

}  // namespace emailstore
