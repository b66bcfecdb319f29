// The language of the user's locale environment, as a Windows primary language id: German
// ("de...") is 7, everything else English, 9. Read by the window library for the system's
// language id and by the data layer for the order of texts before a program chooses one.
#pragma once

namespace win {

inline constexpr int kGermanLanguage = 7;
inline constexpr int kEnglishLanguage = 9;

// The primary language id of a locale text such as "de_DE.UTF-8" (7) or "en_GB" (9).
int primaryLanguageOfLocale(const char* locale);

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as for message
// catalogs; English when none is.
int systemPrimaryLanguage();

}  // namespace win
