// The print-form default dialog's choice.
#include "printforms/settings/print_form_choice.h"

#include <algorithm>
#include <cctype>

namespace formsettings {

namespace {

// Turns a stored form name into a list position, and a selection into its two display texts; the
// caller hands the position to its list and comes back with the name selected there.
bool beginsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    // The size test comes first because std::equal reads prefix.size() characters from text, and a
    // shorter text would be read past its end.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}

}  // namespace

int PreselectedEntry(const std::vector<std::string>& names, const std::string& preset)
{
    if (preset.empty())
        return -1;
    // List order decides, not the closest match: with "Paket XL" before "Paket", the preset
    // "Paket" gives 0.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (beginsWithIgnoringCase(names[i], preset))
            return static_cast<int>(i);
    return -1;
}

ShownTemplate ShowSelection(const formstart::FormTemplateTable& table, const std::string* selected,
                            const std::function<std::string(const std::string& tag)>& text,
                            const formstart::FormLogLine& log)
{
    if (selected == nullptr)
        return {text("pfsettings_noselect"), text("pfsettings_noselect")};
    if (const formstart::PrintFormTemplate* found = table.Find(*selected, log))
        return {found->description, found->iniPath};
    return {text("pfsettings_nodescription"), text("pfsettings_nofilename")};
}

}  // namespace formsettings
