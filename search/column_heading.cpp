// Result-column headings from the UI texts.
#include "search/column_heading.h"

#include "base/ui/ui_text.h"

#include <algorithm>

std::string ColumnHeading(const std::string& name)
{
    if (name.empty())
        return name;
    std::string caption = GetUiText("searchgrid_" + name);
    if (caption.rfind("???: ", 0) != 0)
        return caption;
    std::string heading = name;
    std::replace(heading.begin(), heading.end(), '_', ' ');
    return heading;
}
