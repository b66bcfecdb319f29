// The language of the locale environment.
#include "platform/win/system_language.h"

#include <cstdlib>
#include <initializer_list>

namespace win {

int primaryLanguageOfLocale(const char* locale)
{
    if (locale && (locale[0] == 'd' || locale[0] == 'D') && (locale[1] == 'e' || locale[1] == 'E') &&
        (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@' || locale[2] == '-'))
        return kGermanLanguage;
    return kEnglishLanguage;
}

int systemPrimaryLanguage()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return primaryLanguageOfLocale(value);
    }
    return kEnglishLanguage;
}

}  // namespace win
