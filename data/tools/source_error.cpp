// Error records and small file helpers shared by the readers of the database sources.
#include "data/tools/source_error.h"

#include <fstream>
#include <sstream>

namespace dbsource {

// Formats a fault for the build log and gives the source readers their file reading and encoding
// check; a line of 0 is left out, as in "orte.txt: cannot open the file".
std::string SourceError::toString() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line);
    out += ": ";
    out += text;
    return out;
}

bool readTextFile(const std::string& path, std::string& content, SourceErrors& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({path, 0, "cannot open the file"});
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail bit of buffer, not the bad bit of in, so it counts as empty
    // content and not as an error.
    if (in.bad()) {
        errors.push_back({path, 0, "cannot read the file"});
        return false;
    }
    content = buffer.str();
    return true;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs this length; anything less is an overlong form. C0 80
        // decodes to 0, below 0x80, and is refused, while C3 BC gives 0xFC and passes.
        const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace dbsource
