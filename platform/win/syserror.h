// Texts of system error numbers (errno values), in the language the system's locale chooses,
// for log lines and message boxes.
#pragma once

#include <string>

namespace win {

// The system's message for the error number without trailing blanks or line breaks, or
// "FormatMessage failed to retrieve text for errorcode = <n>" when the system has none.
std::string GetSystemErrorText(int code);

// The system's message for the error number in the language of the user's environment (LANG,
// LC_MESSAGES, LC_ALL), also in a program that never set its locale: what a box of a console
// program shows. As GetSystemErrorText when the environment names no locale the system has.
std::string GetUserSystemErrorText(int code);

// The error number of the calling thread's last failed system call, and its text.
int lastSystemError();
std::string lastSystemErrorText();

}  // namespace win
