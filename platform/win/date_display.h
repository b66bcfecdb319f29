// How the programs show dates and times on screen, by language: German writes "15.12.2026" and
// "15.12.2026 18:26", English "15/12/2026" and "15/12/2026 18:26". The database keeps its own
// forms ("2026-12-15", "2026-12-15 18:26:55.283"); only what is shown changes. Date input masks
// take the language's separator for their unescaped "/" (wmask.h).
#pragma once

#include <string>
#include <string_view>

namespace win {

// The separator between day, month and year: '.' for German (primary language 7), '/' else.
char dateSeparator(int primaryLanguage);

// A stored date ("YYYY-MM-DD") or date and time ("YYYY-MM-DD HH:MM", with seconds and
// fractions or not) as the language writes it: the date day first with the language's
// separator, the time as hours and minutes. Any other text, and a date with an impossible
// month or day, comes back unchanged.
std::string displayDate(std::string_view stored, int primaryLanguage);

// A date number (days since 30 December 1899 with the time as the fraction of the day, as the
// registry keeps the times of the last runs) as the language writes it, to the minute; empty
// when the number is no date.
std::string displayDateNumber(double date, int primaryLanguage);

}  // namespace win
