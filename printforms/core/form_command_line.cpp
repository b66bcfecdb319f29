// Resolving the form printer's command line into its data file and template.
#include "printforms/core/form_command_line.h"

namespace formcore {

// Turns the arguments into paths, starting from the standard template and replacing only what one
// or two arguments name.
std::string PathInFolder(const std::string& folder, const std::string& name)
{
    if (name.find_first_of("/\\") != std::string::npos)
        return name;
    // Joined without adding a separator, so the folder must already end in one; an empty name
    // gives the folder itself.
    return folder + name;
}

FormStart ResolveCommandLine(const std::vector<std::string>& arguments, const FormFolders& folders)
{
    FormStart start;
    start.templatePath = folders.templates + kStandardTemplate;
    if (arguments.size() == 1 || arguments.size() == 2)
        start.dataPath = PathInFolder(folders.data, arguments[0]);
    if (arguments.size() == 2) {
        start.templatePath = PathInFolder(folders.templates, arguments[1]);
        start.standardForm = false;
    }
    return start;
}

}  // namespace formcore
