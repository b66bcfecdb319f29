// Reading a form template as the profile functions read an INI file: section and key names
// without regard to ASCII case, blanks around values dropped, at most 2047 characters a value,
// whole numbers decimal or hexadecimal after "$" with the default for anything else.
#pragma once

#include "platform/win/file_read.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace formcore {

class FormIni {
public:
    // An unreadable or missing file reads as one without sections; so does one that is empty or
    // larger than a form template is (win::kFormTemplateFile). `read`, when given, takes why the
    // file was not read (without its content). A byte-order mark is dropped; the bytes that are
    // not UTF-8 are read as code page 1252, the text of a template written on Windows; the
    // values are UTF-8.
    static FormIni Load(const std::string& path, win::FileRead* read = nullptr);
    static FormIni Parse(std::string_view text);  // text in UTF-8

    bool HasSection(std::string_view section) const;
    std::string Text(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    int Number(std::string_view section, std::string_view key, int fallback) const;
    bool YesNo(std::string_view section, std::string_view key, bool fallback) const;

    static constexpr std::size_t kMaxValue = 2047;

private:
    std::optional<std::string> raw(std::string_view section, std::string_view key) const;

    std::map<std::string, std::map<std::string, std::string>> sections_;  // folded names
};

// A line or value without the blanks, tabs and carriage return around it.
std::string_view TrimProfileText(std::string_view text);

// The whole number of a profile text, or nullopt.
std::optional<int> ParseProfileNumber(std::string_view text);

}  // namespace formcore
