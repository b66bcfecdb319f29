// The list separator from the decimal point of the environment's numeric locale.
#include "base/text/list_separator.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace apptext {

std::string GetListSeparator()
{
    // A locale of its own, so the process-wide locale (and number formatting) stays untouched.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return ",";
    const char* point = nl_langinfo_l(RADIXCHAR, locale);
    const bool decimalComma = point && std::strcmp(point, ",") == 0;
    freelocale(locale);
    return decimalComma ? ";" : ",";
}

}  // namespace apptext
