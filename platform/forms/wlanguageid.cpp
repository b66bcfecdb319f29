// The system's language id from the locale environment.
#include "platform/forms/wlanguageid.h"

#include "platform/win/system_language.h"

int PrimaryLanguageOfLocale(const char* locale) { return win::primaryLanguageOfLocale(locale); }

WLanguageID WLanguageID::SystemDefault() { return FromPrimary(win::systemPrimaryLanguage()); }
