// Result-column headings from the UI texts.
#include "search/column_heading.h"

#include "base/ui/ui_text.h"
#include "platform/forms/wgrid.h"

#include <algorithm>
#include <cctype>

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

bool IsTickColumn(const std::string& name)
{
    std::string upper = name;
    // The lambda takes an unsigned char because std::toupper does not allow the negative values a
    // plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper == "DEFAULTPERSON";
}

void ShowColumnHeadings(WGrid& grid)
{
    // The binding titles each column with its result-column name; the user reads captions.
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        // The title still holds the column name here. Both calls below need that name, and the
        // second replaces it, so a further run over the same grid would look up headings as names.
        const std::string name = grid.GetColumnTitle(c);
        grid.SetColumnTick(c, IsTickColumn(name));
        grid.SetColumnTitle(c, ColumnHeading(name));
    }
}
