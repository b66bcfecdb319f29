// Files of history attachments on disk: the safe base name under which an embedded file is
// restored into the program's "Files" folder, the parts of a chosen path the settings keep, and
// whether a file is one the desktop would run rather than show (asked about before opening).
#pragma once

#include "base/text/file_paths.h"

#include <optional>
#include <string>
#include <string_view>

namespace historycore {

// The stored name as a file name inside one folder, in UTF-8 (a byte that is not UTF-8 read as
// code page 1252): direction controls (which could make "gnp.exe" show as "exe.png") and
// leading and trailing blanks are dropped first; refused (nullopt) when it is then empty, "." or
// "..", or holds the path separator '/' or a control character (below 0x20, 0x7F), or is longer
// than 255 bytes. A backslash is a character of the name, as the file system has it. A stored
// name that may be an older Windows path passes StoredFileName first.
std::optional<std::string> SafeBaseName(std::string_view storedName);

// The name under which an embedded attachment is restored, from its stored text as the page's
// file box shows it: without leading and trailing blanks, read by StoredFileName, then judged by
// SafeBaseName; nullopt when it cannot be a file name. The one judgement of an attachment's
// name: the attach refuses a file that the open could not restore under its name, and the open
// restores under this name.
std::optional<std::string> RestoredFileName(std::string_view storedText);

// Path parts and the runnable-file test live in the shared base; the history keeps its names.
using apptext::IsRunnableFile;
using apptext::PathExtension;
using apptext::PathFileName;
using apptext::PathFolder;
using apptext::StoredFileName;

// Makes the folder (and its parents) when missing, closed to other users (an existing one of
// this user is closed to them too); false when it cannot be had.
bool EnsureFolder(const std::string& folder);
// A folder the user chose for a restored file: only a missing one (and its missing parents) is
// made, closed to other users; an existing one keeps its mode. False when it cannot be had.
bool EnsureChosenFolder(const std::string& folder);

}  // namespace historycore

namespace historycore {

// The picture that stands for a file's type, by the extension of its name (any case): ".DOC"
// "report_filetype_doc", ".XLS" "report_filetype_xls", ".TXT" "report_filetype_txt", ".GIF",
// ".JPG" and ".BMP" "report_filetype_image", others "report_filetype_other".
std::string FileTypePicture(std::string_view name);

}  // namespace historycore
