// A reader of Windows profile files ("[section]", "key=value", ";" or "#" comment lines), as
// the field-rename file is kept. Section and key names compare without regard to the case of A
// to Z; the first of repeated keys counts. Tolerates CR LF line ends and a UTF-8 byte-order mark.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace apptext {

class IniFile {
public:
    // Reads the file; false (the content left empty) when it cannot be read.
    bool Load(const std::string& path);
    // Replaces the content by that of the text.
    void Parse(std::string_view text);

    // The value without blanks around it and without one pair of enclosing quotes; fallback
    // when the section or key is missing. Longer values are cut to maxBytes, never inside a
    // UTF-8 character.
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback = {},
                          std::size_t maxBytes = std::string::npos) const;
    // The leading decimal number of the value (an optional sign, then digits); 0 when the value
    // begins with anything else, fallback when it is missing.
    std::int64_t GetInt(std::string_view section, std::string_view key, std::int64_t fallback = 0) const;
    // Key names of a section in file order, as written.
    std::vector<std::string> Keys(std::string_view section) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    const Entry* find(std::string_view section, std::string_view key) const;

    std::map<std::string, std::vector<Entry>> sections_;  // by folded section name
};

// The form under which profile names compare: A to Z in lower case.
std::string foldProfileName(std::string_view name);

}  // namespace apptext
