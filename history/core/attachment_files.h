// Files of history attachments on disk: the safe base name under which an embedded file is
// restored into the program's "Files" folder, the parts of a chosen path the settings keep, and
// whether a file is one the desktop would run rather than show (asked about before opening).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace historycore {

// The stored name as a file name inside one folder: refused (nullopt) when it is empty, "." or
// "..", or holds a path separator ('/' or '\\'), a control character (below 0x20, 0x7F) or
// invalid UTF-8, or is longer than 255 bytes. Leading and trailing blanks are dropped first.
std::optional<std::string> SafeBaseName(std::string_view storedName);

// The name of a path with its extension ("Offer.doc" of "/home/a/Offer.doc").
std::string PathFileName(std::string_view path);
// The part of a path before its file name, with the closing separator ("/home/a/").
std::string PathFolder(std::string_view path);
// The extension of a name with its dot (".doc"); empty when it has none.
std::string PathExtension(std::string_view path);

// True when opening the file would run something: a desktop entry (".desktop"), a file with an
// execute bit, or a name with an extension of programs and scripts (".sh", ".exe", ...).
bool IsRunnableFile(const std::string& path);

// Makes the folder (and its parents) when missing; false when it cannot be had.
bool EnsureFolder(const std::string& folder);

}  // namespace historycore

namespace historycore {

// The picture that stands for a file's type, by the extension of its name (any case): ".DOC"
// "report_filetype_doc", ".XLS" "report_filetype_xls", ".TXT" "report_filetype_txt", ".GIF",
// ".JPG" and ".BMP" "report_filetype_image", others "report_filetype_other".
std::string FileTypePicture(std::string_view name);

}  // namespace historycore
