// The language of the locale environment.
#include "platform/win/system_language.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <initializer_list>

namespace win {

// Reduces the locale environment to German or English. systemPrimaryLanguage goes through the
// variables in order, passes over values that localeNamesLanguage rejects and hands the first one
// left to primaryLanguageOfLocale. There "de" counts only at the end of the text or before a
// separator, so "den" reads as English.
int primaryLanguageOfLocale(const char* locale)
{
    if (locale && (locale[0] == 'd' || locale[0] == 'D') && (locale[1] == 'e' || locale[1] == 'E') &&
        (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@' || locale[2] == '-'))
        return kGermanLanguage;
    return kEnglishLanguage;
}

bool localeNamesLanguage(const char* locale)
{
    if (!locale || !*locale)
        return false;
    const std::string_view text(locale);
    const std::string_view name = text.substr(0, text.find_first_of(".@"));
    return name != "C" && name != "POSIX";
}

int systemPrimaryLanguage()
{
    // A rejected value does not end the search: LC_ALL=C with LANG=de_DE.UTF-8 still gives 7.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (localeNamesLanguage(value))
            return primaryLanguageOfLocale(value);
    }
    // LANGUAGE lists languages by preference, separated by ':'.
    if (const char* list = std::getenv("LANGUAGE")) {
        const std::string first(list, std::strcspn(list, ":"));
        if (localeNamesLanguage(first.c_str()))
            return primaryLanguageOfLocale(first.c_str());
    }
    return kEnglishLanguage;
}

}  // namespace win
