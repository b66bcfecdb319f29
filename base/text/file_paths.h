// Parts of file paths and the test whether opening a file would run something, shared by the
// pages that open attachments with the desktop's handler (history and e-mail).
#pragma once

#include <string>
#include <string_view>

namespace apptext {

// The name of a path with its extension ("Offer.doc" of "/home/a/Offer.doc").
std::string PathFileName(std::string_view path);
// The part of a path before its file name, with the closing separator ("/home/a/").
std::string PathFolder(std::string_view path);
// The extension of a name with its dot (".doc"); empty when it has none.
std::string PathExtension(std::string_view path);

// True when opening the file would run something: a desktop entry (".desktop"), a file with an
// execute bit, or a name with an extension of programs and scripts (".sh", ".exe", ...).
bool IsRunnableFile(const std::string& path);

}  // namespace apptext
