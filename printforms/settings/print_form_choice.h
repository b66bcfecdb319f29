// What the print-form default dialog shows and chooses, without its window: the entry a preset
// form name selects, and the description and file of the selected template.
#pragma once

#include "printforms/start/form_templates.h"

#include <functional>
#include <string>
#include <vector>

namespace formsettings {

// The first name that begins with `preset`, letter case ignored (as a list's prefix search);
// -1 when none does or the preset is empty.
int PreselectedEntry(const std::vector<std::string>& names, const std::string& preset);

struct ShownTemplate {
    std::string description;
    std::string fileName;
};

// The texts for the selected name: nothing selected shows "pfsettings_noselect" twice; a name
// not in the table "pfsettings_nodescription" and "pfsettings_nofilename"; a template its own
// description (also an empty one) and its file.
ShownTemplate ShowSelection(const formstart::FormTemplateTable& table, const std::string* selected,
                            const std::function<std::string(const std::string& tag)>& text,
                            const formstart::FormLogLine& log);

}  // namespace formsettings
