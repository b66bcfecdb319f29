// The system's language id from the locale environment.
#include "platform/forms/wlanguageid.h"

#include <cstdlib>
#include <initializer_list>

int PrimaryLanguageOfLocale(const char* locale) {
    if (locale && (locale[0] == 'd' || locale[0] == 'D') && (locale[1] == 'e' || locale[1] == 'E') &&
        (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@' || locale[2] == '-'))
        return 7;
    return 9;
}

WLanguageID WLanguageID::SystemDefault() {
    // The first of these that is set and not empty decides, as for message catalogs.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return FromPrimary(PrimaryLanguageOfLocale(value));
    }
    return FromPrimary(9);
}
