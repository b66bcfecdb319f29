// The date box check of the extended search pages.
#include "search/extended/core/date_box_check.h"

#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"
#include "search/terms/search_term_collection.h"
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

const SearchTermDateTextBox* FirstRefusedDate(const SearchTermCollection& terms)
{
    for (int i = 0; i < terms.GetCount(); ++i)
        if (const auto* date = dynamic_cast<const SearchTermDateTextBox*>(terms.GetTerm(i)); date && date->HoldsRefusedDate())
            return date;
    return nullptr;
}

std::string RefusedDateText(const SearchTermDateTextBox& term)
{
    return win::formatMessage(GetUiText(term.IsUpperBound() ? "searchext2_dateto_refused" : "searchext2_datefrom_refused"),
                              {term.GetFieldCaption()});
}

}  // namespace extsearch
