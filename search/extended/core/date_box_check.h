// The check of a typed date before it becomes a term: empty or a calendar date passes; anything
// else gets the page's date message (and its term asks for nothing), and a search holding it does
// not run.
#pragma once

#include <string>

class SearchTermCollection;
class SearchTermDateTextBox;

namespace extsearch {

// The text of a date box (digits DDMMYYYY, blanks around it ignored).
bool IsAcceptedDateText(const std::string& text);

// The first term of the search whose date box holds what is no date
// (SearchTermDateTextBox::HoldsRefusedDate), as the terms were last built; null when none does.
// A search with such a term does not run: it would leave the condition out.
const SearchTermDateTextBox* FirstRefusedDate(const SearchTermCollection& terms);

// The text of the box that names that condition ("Erstellt ab"): the term's caption and the
// bound it sets.
std::string RefusedDateText(const SearchTermDateTextBox& term);

}  // namespace extsearch
