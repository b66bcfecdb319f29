// The check of a typed date before it becomes a term: empty or a calendar date passes; anything
// else gets the page's date message (and its term asks for nothing), and a search holding it
// neither runs nor is saved.
#pragma once

#include <string>

class SearchTermCollection;
class SearchTermDateTextBox;

namespace extsearch {

// The text of a date box (digits DDMMYYYY, blanks around it ignored).
bool IsAcceptedDateText(const std::string& text);

// A date term whose box holds what is no date, and the words that name its condition: the
// captions of the detail terms it sits in ("Bericht") before its own ("Erstellt").
struct RefusedDate {
    const SearchTermDateTextBox* term = nullptr;
    std::string caption;
    explicit operator bool() const { return term != nullptr; }
};

// The first date term of the search, at any depth of its detail terms (the history and follow-up
// pages gather theirs in one), whose box holds what is no date
// (SearchTermDateTextBox::HoldsRefusedDate), as the terms were last built; empty when none does.
// A search with such a term neither runs nor is saved: it would leave the condition out.
RefusedDate FirstRefusedDate(const SearchTermCollection& terms);

// What the refusal stops: the search, or the saving of it.
enum class RefusedAction { Search, Save };

// The text of the box that names that condition ("Bericht: Erstellt ab") and what it stops.
std::string RefusedDateText(const RefusedDate& refused, RefusedAction action);

}  // namespace extsearch
