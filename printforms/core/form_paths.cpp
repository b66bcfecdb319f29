// Folder paths and the containment of template file names.
#include "printforms/core/form_paths.h"

#include <cerrno>
#include <filesystem>

namespace formcore {

FormFolders FormFolders::FromProgramFolder(std::string programFolder)
{
    if (programFolder.empty() || programFolder.back() != '/')
        programFolder += '/';
    // The first three end in "/" because file names are appended to them directly; the logs folder
    // has none, as FormLog puts its own "/" before the file name.
    return {programFolder + "images/", programFolder + "data/", programFolder + "templates/", programFolder + "logs"};
}

// Accepts a bare name only, so the result lies directly in the folder. The folder is joined as
// given and must end in "/".
std::optional<std::string> FileInFolder(const std::string& folder, std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return folder + std::string(name);
}

std::optional<std::string> DataSourcePath(const FormFolders& folders, std::string_view dataSource)
{
    // A relative source must be a bare name: "sub/a.csv" gives nullopt.
    if (dataSource.empty() || dataSource.front() != '/')
        return FileInFolder(folders.data, dataSource);
    if (dataSource.find('\\') != std::string_view::npos || dataSource.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::size_t start = 1;
    while (start <= dataSource.size()) {
        // For the last part find gives npos, and the minimum turns it into the text's size, so
        // that part is checked too and the loop then ends. Whole parts are compared: "/a/../b" is
        // refused, "/a..b/c" is not.
        const std::size_t end = std::min(dataSource.find('/', start), dataSource.size());
        if (dataSource.substr(start, end - start) == "..")
            return std::nullopt;
        start = end + 1;
    }
    if (dataSource.back() == '/')
        return std::nullopt;
    return std::string(dataSource);
}

std::string CannotOpenText(const std::string& path)
{
    return "Die Datei \"" + path + "\" konnte nicht geöffnet werden. Das Programm wird beendet";
}

std::string RefusedFileText(const std::string& path, const win::FileRead& read)
{
    // The sentences carry no full stop, since RefusedFileFatalText appends one with its own
    // ending.
    const std::string file = "Die Datei \"" + path + "\" ";
    switch (read.problem) {
    // Leaves the switch and gives an empty text.
    case win::ReadProblem::None: break;
    case win::ReadProblem::Missing: return file + "existiert nicht";
    case win::ReadProblem::Folder: return file + "ist ein Ordner, keine Datei";
    case win::ReadProblem::NotAFile: return file + "ist keine gewöhnliche Datei, sondern eine benannte Pipe, ein Gerät oder ein Socket";
    case win::ReadProblem::TooLarge:
        return file + "ist zu groß (mehr als " + std::to_string(read.limit / win::kMebibyte) + " MB)";
    case win::ReadProblem::Empty: return file + "ist leer";
    case win::ReadProblem::NoAccess: return file + "darf nicht gelesen werden (keine Berechtigung)";
    case win::ReadProblem::Unreadable: return file + "kann nicht gelesen werden (Fehler Nr." + std::to_string(read.error) + ")";
    }
    return {};
}

std::string UnwritableFileText(const std::string& path, int error)
{
    const std::string file = "Die Datei \"" + path + "\" ";
    switch (error) {
    case EACCES:
    case EPERM: return file + "darf nicht geschrieben werden (keine Berechtigung)";
    case ENOSPC:
    case EDQUOT: return file + "kann nicht geschrieben werden (kein Platz mehr auf dem Datenträger)";
    case EROFS: return file + "kann nicht geschrieben werden (schreibgeschützter Datenträger)";
    default: return file + "kann nicht geschrieben werden (Fehler Nr." + std::to_string(error) + ")";
    }
}

std::string RefusedFileFatalText(const std::string& path, const win::FileRead& read)
{
    // Meant for a read that was refused; with None only the ending would be left.
    return RefusedFileText(path, read) + ". Das Programm wird beendet";
}

}  // namespace formcore

namespace formcore {

// The counterpart of DataSourcePath: a file directly in the data folder is given by its bare name,
// another by its full path.
std::string DataSourceValue(const FormFolders& folders, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Links and ".." are resolved on both sides, so different spellings of one folder compare
    // equal. A link in the data folder to a file elsewhere is judged by its target.
    const fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
    std::string data = folders.data;
    // A closing "/" would give the path an empty last part, which parent_path of the file does not
    // have.
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    const fs::path dataFolder = fs::weakly_canonical(fs::absolute(data, error), error);
    if (file.parent_path() == dataFolder && FileInFolder(folders.data, file.filename().string()))
        return file.filename().string();
    return file.string();
}

}  // namespace formcore
