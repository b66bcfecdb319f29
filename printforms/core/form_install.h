// The installation's entry that lets the main program find the form printer: the text value
// "AppPath" in the form printer's key, naming the folder that holds the program "rur.form".
#pragma once

#include <string>

namespace formcore {

inline constexpr const char* kFormProgramName = "rur.form";
inline constexpr const char* kAppPathValue = "AppPath";

enum class RegisterResult { Written, Kept, Failed };

// Writes `programFolder` (without closing '/') as AppPath unless AppPath already names a folder
// that holds the program: another working installation is left alone, a stale entry replaced.
RegisterResult RegisterFormPrinter(const std::string& programFolder);

}  // namespace formcore
