// The system's default language id.
#include "app/startup/system_language.h"

#include <cstdlib>
#include <string_view>

namespace startup {

// Returns from inside the loop, so later variables are not read once one has a value: LC_ALL=C
// gives English even when LANG is de_DE.
std::uint16_t systemDefaultLanguageId()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string_view locale(value);
        // The code must end after two letters, so de and de_DE match but dex does not.
        const bool german = locale.size() >= 2 && (locale[0] == 'd' || locale[0] == 'D') &&
                            (locale[1] == 'e' || locale[1] == 'E') &&
                            (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
                             locale[2] == '@');
        return german ? kLanguageGerman : kLanguageEnglish;
    }
    return kLanguageEnglish;
}

}  // namespace startup
