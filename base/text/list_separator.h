// The list separator of the user's locale, as exports write and the CSV import reads first:
// ";" where the locale writes numbers with a decimal comma, "," otherwise.
#pragma once

#include <string>

namespace apptext {

// Reads the numeric locale of the environment (LC_ALL, LC_NUMERIC, LANG) each time.
std::string GetListSeparator();

}  // namespace apptext
