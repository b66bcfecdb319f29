// Folder paths and the containment of template file names.
#include "printforms/core/form_paths.h"

namespace formcore {

FormFolders FormFolders::FromProgramFolder(std::string programFolder)
{
    if (programFolder.empty() || programFolder.back() != '/')
        programFolder += '/';
    return {programFolder + "images/", programFolder + "data/", programFolder + "templates/", programFolder + "logs"};
}

std::optional<std::string> FileInFolder(const std::string& folder, std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return folder + std::string(name);
}

std::optional<std::string> DataSourcePath(const FormFolders& folders, std::string_view dataSource)
{
    if (dataSource.empty() || dataSource.front() != '/')
        return FileInFolder(folders.data, dataSource);
    if (dataSource.find('\\') != std::string_view::npos || dataSource.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::size_t start = 1;
    while (start <= dataSource.size()) {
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

}  // namespace formcore
