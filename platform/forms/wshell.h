// Opening links and files in the desktop's own programs (browser, mail program, viewer).
#pragma once

#include <string>

// Hands a link (http:, mailto:, ..., already percent-encoded) to the desktop; false when the
// desktop has no program for it.
bool OpenUrlWithDesktop(const std::string& url);

// Opens a local file in the desktop's program for its type; false when the desktop's register
// of programs positively has none. Without a person to look (IsUnattended) it only names the
// file on standard error.
bool OpenFileWithDesktop(const std::string& path);
