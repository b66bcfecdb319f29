// The form printer's folders below its program folder, and the rule that keeps file names read
// from a template inside the folder they belong to.
#pragma once

#include "platform/win/file_read.h"

#include <optional>
#include <string>
#include <string_view>

namespace formcore {

struct FormFolders {
    std::string images;     // background and button pictures, closing '/'
    std::string data;       // data files given without a folder, closing '/'
    std::string templates;  // templates given without a folder, closing '/'
    std::string logs;       // the log's folder, no closing '/'

    // programFolder with or without closing '/'.
    static FormFolders FromProgramFolder(std::string programFolder);
};

// folder + name when name is a bare file name: not empty, not "." or "..", no '/' or '\'.
std::optional<std::string> FileInFolder(const std::string& folder, std::string_view name);

// A template's data source: a bare name lies in the data folder; a full path ('/' first) is
// taken as it stands unless one of its parts is "..". Anything else (a relative path with
// separators) is refused.
std::optional<std::string> DataSourcePath(const FormFolders& folders, std::string_view dataSource);

// The text of the error box for a file that is refused or cannot be opened.
std::string CannotOpenText(const std::string& path);

// The sentence of the error box for a template or data file that could not be read, naming the
// file and the cause: "Die Datei "<path>" ist ein Ordner, keine Datei", "... ist leer", ...
std::string RefusedFileText(const std::string& path, const win::FileRead& read);
// The sentence of the error box for a file that could not be written (errno value `error`).
std::string UnwritableFileText(const std::string& path, int error);
// The same for an error after which the program ends.
std::string RefusedFileFatalText(const std::string& path, const win::FileRead& read);

}  // namespace formcore

namespace formcore {

// The [GUI] DataSource a template keeps for a data file: the bare name when the file lies in
// the data folder, else its full path.
std::string DataSourceValue(const FormFolders& folders, const std::string& path);

}  // namespace formcore
