// System error texts: known numbers give the system's text, unknown ones the fixed fallback.
#include "platform/win/syserror.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include <gtest/gtest.h>

namespace {

// Checks the error texts by exact wording, by shape over a range of numbers, and through the
// thread's own errno. The expected wordings are those of the C library's strerror on a POSIX
// system.
TEST(SystemErrorText, KnownNumbersGiveTheSystemsTextWithoutLineBreaks)
{
    EXPECT_EQ(win::GetSystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(win::GetSystemErrorText(EACCES), "Permission denied");
    for (int code = 0; code < 134; ++code) {
        const std::string text = win::GetSystemErrorText(code);
        // Stops the test on an empty text, because back() below is undefined on an empty string.
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code;
        EXPECT_NE(text.back(), ' ') << code;
    }
}

TEST(SystemErrorText, UnknownNumbersGiveTheFallbackText)
{
    for (const int code : {-1, 99999, 2147483647}) {
        EXPECT_EQ(win::GetSystemErrorText(code),
                  "FormatMessage failed to retrieve text for errorcode = " + std::to_string(code));
    }
}

TEST(SystemErrorText, LastErrorOfTheThread)
{
    ASSERT_EQ(::open("/nonexistent-folder-of-this-test/file", O_RDONLY), -1);
    EXPECT_EQ(win::lastSystemError(), ENOENT);
    EXPECT_EQ(win::lastSystemErrorText(), win::GetSystemErrorText(ENOENT));
    // Setting errno directly shows that the text follows the value at the time of the call.
    errno = EISDIR;
    EXPECT_EQ(win::lastSystemErrorText(), std::strerror(EISDIR));
}

}  // namespace
