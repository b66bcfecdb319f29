// The check of a typed date before it becomes a term: empty or a calendar date passes; anything
// else gets the page's date message (and its term asks for nothing).
#pragma once

#include <string>

namespace extsearch {

// The text of a date box (digits DDMMYYYY, blanks around it ignored).
bool IsAcceptedDateText(const std::string& text);

}  // namespace extsearch
