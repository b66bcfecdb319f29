// The system's language id from the locale environment, and the program's from its settings.
#include "platform/forms/wlanguageid.h"

#include "platform/win/registry.h"
#include "platform/win/system_language.h"

int PrimaryLanguageOfLocale(const char* locale) { return win::primaryLanguageOfLocale(locale); }

WLanguageID WLanguageID::SystemDefault() { return FromPrimary(win::systemPrimaryLanguage()); }

WLanguageID ProgramLanguage(const win::RegistryKey& productKey)
{
    if (const auto stored = productKey.number("Language"))
        return WLanguageID::FromPrimary(static_cast<int>(*stored & 0x3FF), 1);
    return WLanguageID::SystemDefault();
}
