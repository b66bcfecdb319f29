// The date box check of the extended search pages.
#include "search/extended/core/date_box_check.h"

#include "search/terms/search_term_textbox.h"

namespace extsearch {

bool IsAcceptedDateText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return true;
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return SearchTermDateTextBox::IsCalendarDate(trimmed);
}

}  // namespace extsearch
