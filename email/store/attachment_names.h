// File names of attachments, which come from hostile mails: reduced to a safe base name, kept
// within 255 bytes, and numbered when one mail holds a name twice.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace emailstore {

inline constexpr std::size_t kMaxNameBytes = 255;

// The text after the last "\", "/" or ":".
std::string LastPathComponent(std::string_view name);

// The text as UTF-8: its UTF-8 sequences kept, every other byte read as code page 1252.
std::string ToUtf8(std::string_view text);

// A name that is safe as one file in a folder: the last path component, without control
// characters, direction controls, NUL and separators, at most 255 bytes cut on a character boundary with its
// extension kept; "", "." and ".." give the fallback.
std::string SafeBaseName(std::string_view name, std::string_view fallback);

// The name, or "name (2).ext", "name (3).ext" ... when it is taken (compared exactly); the
// result is added to the taken names.
std::string UniqueName(const std::string& name, std::set<std::string>& taken);

// True when the name ends with the extension, compared without regard to ASCII case.
bool EndsWithNoCase(std::string_view name, std::string_view extension);

}  // namespace emailstore
