// The form printer's command line: [data file [template file]]. Bare names are looked up in the
// data and templates folders; names with a folder are taken as they stand.
#pragma once

#include "printforms/core/form_paths.h"

#include <string>
#include <vector>

namespace formcore {

inline constexpr const char* kStandardTemplate = "standard.ini";

struct FormStart {
    std::string dataPath;      // empty: the template's own DataSource
    std::string templatePath;  // never empty
    bool standardForm = true;  // the templates folder's standard template
};

// `arguments` without the program path. One argument names the data file and takes the standard
// template; two name data file and template; none or more than two take the standard template
// with its own data source.
FormStart ResolveCommandLine(const std::vector<std::string>& arguments, const FormFolders& folders);

// A bare name inside the folder; a name holding a separator unchanged.
std::string PathInFolder(const std::string& folder, const std::string& name);

}  // namespace formcore
