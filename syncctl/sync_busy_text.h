// The texts of the server-file busy dialog. The dialog runs before the UI texts are loaded, so
// its texts are built in, English and German side by side.
#pragma once

#include <string>

namespace syncctl {

// How long ago the last download was, from the age in days (0 or less: not known), in the
// language given by its primary id (7 German, anything else English).
std::string FormatElapsed(double days, int primaryLanguage);

// The dialog's explanation in that language, with the elapsed time inserted.
std::string BusyText(double days, int primaryLanguage);

}  // namespace syncctl
