// Parts of file paths and the test whether opening a file would run something, shared by the
// pages that open attachments with the desktop's handler (history and e-mail).
#pragma once

#include <string>
#include <string_view>

namespace apptext {

// The name of a path with its extension ("Offer.doc" of "/home/a/Offer.doc"). Only '/'
// separates: a backslash is a character of a name ("back\slash.txt" is one name).
std::string PathFileName(std::string_view path);
// The part of a path before its file name, with the closing '/' ("/home/a/").
std::string PathFolder(std::string_view path);
// The extension of a name with its dot (".doc"); empty when it has none.
std::string PathExtension(std::string_view path);

// The file name that a stored attachment name stands for. The name is kept without its folder,
// but older data may hold the whole path a Windows program was given: a stored text that
// begins like an absolute Windows path (a drive letter, a colon and '\' or '/', as in
// "C:\dir\name.txt", or two backslashes, as in "\\server\share\name.txt") is such a
// path, and its name is the part after its last '\' or '/'. Any other stored text is the
// name itself, backslashes included.
std::string StoredFileName(std::string_view stored);

// True when opening the file would run something: a desktop entry (".desktop"), a file with an
// execute bit, or a name with an extension of programs and scripts (".sh", ".exe", ...).
bool IsRunnableFile(const std::string& path);

}  // namespace apptext
