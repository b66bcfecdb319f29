// The installation's entry that lets the main program find the form printer: the text value
// "AppPath" in the form printer's key, naming the folder that holds the program "rur.form".
// The main program registers its own folder at every start where no working installation is
// registered, so every user of the machine (and a moved program folder) finds the form printer.
#pragma once

#include <string>

namespace formcore {

inline constexpr const char* kFormProgramName = "rur.form";
inline constexpr const char* kAppPathValue = "AppPath";

enum class RegisterResult { Written, Kept, NotShipped, Failed };

// Writes `programFolder` (without closing '/') as AppPath unless AppPath already names a folder
// that holds the program: another working installation is left alone (Kept), a stale or missing
// entry replaced. A folder without the program is not registered (NotShipped).
RegisterResult RegisterFormPrinter(const std::string& programFolder);

}  // namespace formcore
