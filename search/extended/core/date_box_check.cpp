// The date box check of the extended search pages.
#include "search/extended/core/date_box_check.h"

#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_hasdetail.h"
#include "search/terms/search_term_textbox.h"

#include <cctype>

namespace extsearch {

bool IsAcceptedDateText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return true;
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return SearchTermDateTextBox::IsCalendarDate(trimmed);
}

namespace {

// The term itself, or the first refused date among the sub-terms of a detail term; `within`
// holds the captions of the detail terms around it.
RefusedDate refusedIn(const SearchTermBase* term, const std::string& within)
{
    if (const auto* date = dynamic_cast<const SearchTermDateTextBox*>(term)) {
        if (!date->HoldsRefusedDate())
            return {};
        return {date, within + date->GetFieldCaption()};
    }
    if (const auto* detail = dynamic_cast<const SearchTermHasDetail*>(term)) {
        // The caption reads in the middle of the list's lines ("has report: ..."); it leads here.
        std::string named = detail->GetCaption();
        if (!named.empty() && within.empty())
            named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
        const std::string caption = named.empty() ? within : within + named + ": ";
        for (std::size_t i = 0; i < detail->GetTermCount(); ++i)
            if (RefusedDate found = refusedIn(detail->GetTerm(i), caption))
                return found;
    }
    return {};
}

}  // namespace

RefusedDate FirstRefusedDate(const SearchTermCollection& terms)
{
    for (int i = 0; i < terms.GetCount(); ++i)
        if (RefusedDate found = refusedIn(terms.GetTerm(i), {}))
            return found;
    return {};
}

std::string RefusedDateText(const RefusedDate& refused, RefusedAction action)
{
    if (!refused)
        return {};
    const bool upper = refused.term->IsUpperBound();
    const char* tag = action == RefusedAction::Search ? (upper ? "searchext2_dateto_refused" : "searchext2_datefrom_refused")
                                                      : (upper ? "searchext2_dateto_unsaved" : "searchext2_datefrom_unsaved");
    return win::formatMessage(GetUiText(tag), {refused.caption});
}

}  // namespace extsearch
