// The cases of the search benchmark: the page's term with the text a user would type, and the
// reading rights of a user who reads everything or his own and his group's records.
#pragma once

#include "search/terms/search_statement.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/term_controls.h"

#include <memory>

namespace benchdata {

// Company name or address line 2 starting with "Schm"; surname matching "M*er" as a whole;
// city starting with "Berlin".
enum class SearchField { CompanyPrefix, SurnameWildcard, City };
inline constexpr SearchField kSearchFields[] = {SearchField::CompanyPrefix, SearchField::SurnameWildcard,
                                                SearchField::City};

// The page's term for the field over the box, with the box holding the typed text.
std::unique_ptr<SearchTermTextBox> SearchTermFor(SearchField field, PlainTextControl& box);

// User 3, reading all records, or his own and his group's.
search::ReadingRights SearchRights(bool ownAndGroup);

}  // namespace benchdata
