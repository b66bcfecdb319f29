// The language of the user's locale environment, as a Windows primary language id: German
// ("de...") is 7, everything else English, 9. Read by the window library for the system's
// language id and by the data layer for the order of texts before a program chooses one.
#pragma once

namespace win {

inline constexpr int kGermanLanguage = 7;
inline constexpr int kEnglishLanguage = 9;

// The primary language id of a locale text such as "de_DE.UTF-8" (7) or "en_GB" (9).
int primaryLanguageOfLocale(const char* locale);

// Whether a locale text names a language: not empty and not the C or POSIX locale ("C",
// "C.UTF-8", "POSIX"), which say only that no language was chosen.
bool localeNamesLanguage(const char* locale);

// The user's language: the first of LC_ALL, LC_MESSAGES and LANG that names a language
// decides, else the first entry of LANGUAGE (the desktop's list of languages); English when
// none names one.
int systemPrimaryLanguage();

}  // namespace win
