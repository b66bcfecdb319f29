// Texts of system error numbers through the thread-safe strerror_r.
#include "platform/win/syserror.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

#include "platform/win/format_message.h"

namespace win {
namespace {

// strerror_r comes in two flavours; each overload picks the text out of its result.
[[maybe_unused]] const char* errorTextOf(int result, const char* buffer)
{
    return result == 0 ? buffer : nullptr;
}

[[maybe_unused]] const char* errorTextOf(const char* result, const char*)
{
    return result;
}

// Newer glibc gives null for a number it has no description for. Elsewhere this only rules out
// negative numbers, and GetSystemErrorText catches the rest by their "Unknown error" text.
bool systemKnows(int code)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    return strerrordesc_np(code) != nullptr;
#else
    return code >= 0;
#endif
}

}  // namespace

std::string GetSystemErrorText(int code)
{
    // One flavour of strerror_r fills this buffer, the other may return a text of its own and
    // leave it untouched.
    char buffer[256] = "";
    const char* text = systemKnows(code) ? errorTextOf(strerror_r(code, buffer, sizeof buffer), buffer) : nullptr;
    std::string result = text ? text : "";
    // For "Denied.\n" the last kept character is at 6, so erasing starts at 7; a text of blanks
    // only gives npos and is emptied.
    const auto last = result.find_last_not_of(" \t\r\n");
    result.erase(last == std::string::npos ? 0 : last + 1);
    if (result.empty() || result.starts_with("Unknown error"))
        return formatMessage("FormatMessage failed to retrieve text for errorcode = %1!d!", {code});
    return result;
}

std::string GetUserSystemErrorText(int code)
{
    if (!systemKnows(code))
        return GetSystemErrorText(code);
    // The empty name makes newlocale read the environment, and the program's own locale stays
    // unchanged.
    const locale_t user = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return GetSystemErrorText(code);
    // Copied into a string before freelocale, since the returned text may belong to the locale.
    std::string result = ::strerror_l(code, user);
    ::freelocale(user);
    const auto last = result.find_last_not_of(" \t\r\n");
    result.erase(last == std::string::npos ? 0 : last + 1);
    return result.empty() ? GetSystemErrorText(code) : result;
}

int lastSystemError()
{
    return errno;
}

std::string lastSystemErrorText()
{
    const int code = errno;  // read first: building the text may change errno
    return GetSystemErrorText(code);
}

}  // namespace win
