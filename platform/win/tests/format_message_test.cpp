// The message formatter: every insert form the texts use, escapes, missing arguments, inserted
// text that looks like a template, UTF-8 widths, and the printf-style texts.
#include "platform/win/format_message.h"

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <limits>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using win::MessageArgs;

// One row of a table test. The args are built from braced lists, so a row can mix text, integers
// and doubles, and the pattern doubles as the failure message that tells which row went wrong.
struct Case {
    const char* pattern;
    MessageArgs args;
    std::string expected;
};

TEST(FormatMessage, InsertFormsAndEscapes)
{
    // An int shown unsigned wraps at 32 bits and an int64 at 64, so -1 gives 4294967295 while
    // -5000000000 gives 2^64 - 5000000000 = 18446744068709551616. Text given to !d! is inserted as
    // text, and 3.9 is cut to 3. In "%12." both digits belong to the insert number, and %0 ends
    // the output, so the insert after it is never reached.
    const Case cases[] = {
        {"Contact::X - %1!s! (%2!d!)", {std::string("a"), 5}, "Contact::X - a (5)"},
        {"%1!s!|%2!s!|%3!s!|%4!s!", {"text", -7, 7u, 2.5}, "text|-7|7|2.5"},
        {"%1!d! %2!d!", {-42, std::int64_t{5000000000}}, "-42 5000000000"},
        {"%1!u! %2!u! %3!u!", {4000000000u, -1, std::int64_t{-5000000000}},
         "4000000000 4294967295 18446744068709551616"},
        {"%1!05X! %2!05X! %3!05X!", {255, 0xABCDEF, -1}, "000FF ABCDEF FFFFFFFF"},
        {"%1!02d!.%2!02d!.%3!04d!", {5, 7, 2024}, "05.07.2024"},
        {"%1!02u!.%2!02u!.%3!04u!", {5u, 12u, 999u}, "05.12.0999"},
        {"%1!03d! %2!02d!", {-5, 123}, "-05 123"},
        {"%1!3d! %%", {7}, "  7 %"},
        {"%1!3d! %%", {100}, "100 %"},
        {" %1!04d!-%2!02d!-%3!02d! %4!02d!:%5!02d!:%6!02d! - %7!d! ", {2024, 3, 5, 7, 8, 9, 12},
         " 2024-03-05 07:08:09 - 12 "},
        {"%1!-5s!|%1!5s!|", {"ab"}, "ab   |   ab|"},
        {"%1 and %1!s!", {"twice"}, "twice and twice"},
        {"%2 %1", {"a", "b"}, "b a"},
        {"%1", {42}, "42"},
        {"%1", {2.5}, "2.5"},
        {"%1%2", {"x", "y"}, "xy"},
        {"%12.", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "twelve"}, "twelve."},
        {"a%nb", {}, "a\r\nb"},
        {"a%0b %1", {"never"}, "a"},
        {"100%% done", {}, "100% done"},
        {"%t|%r|%.|%!|% |", {}, "\t|\r|.|!| |"},
        {"%q %Z 50%", {}, "%q %Z 50%"},
        {"%1!d! %2!s! %3!d!", {"abc", -7, 3.9}, "abc -7 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::formatMessage(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(FormatMessage, MissingArgumentsAndBrokenInsertsStayAsWritten)
{
    // A missing argument leaves its insert in place without stopping the later ones: "%3 %1" still
    // fills in %1. "%10" with one argument stays whole instead of becoming argument 1 followed by
    // a 0, and "%1!*d!" stays although two arguments are there.
    const Case cases[] = {
        {"%1!s! and %2!d!", {"x"}, "x and %2!d!"},
        {"%3 %1", {"a"}, "%3 a"},
        {"%10", {"a"}, "%10"},
        {"%1!zz! tail", {"x"}, "%1!zz! tail"},
        {"%1!s", {"x"}, "%1!s"},
        {"%1!*d!", {5, 3}, "%1!*d!"},
        {"%1!d!", {}, "%1!d!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::formatMessage(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(FormatMessage, InsertedTextIsNeverReadAgain)
{
    // A second pass over the result would show: in the first call %2!d! would turn into b, and %0
    // would cut off the closing bracket.
    const std::string hostile = "%2!d! %n %0 %% %s %1";
    EXPECT_EQ(win::formatMessage("[%1!s!] [%2]", {hostile, "b"}), "[" + hostile + "] [b]");
    EXPECT_EQ(win::formatMessage("[%1]", {hostile}), "[" + hostile + "]");
    // The %s inside the inserted text must not use up the 3, which belongs to the %d of the
    // pattern.
    EXPECT_EQ(win::formatPrintf("[%s] %d", {hostile, 3}), "[" + hostile + "] 3");
}

TEST(FormatMessage, Utf8TextStaysIntactAndWidthsCountCharacters)
{
    // "äö" is four bytes in UTF-8 but two characters, so a width of 5 adds three spaces, where
    // counting bytes would add one. A precision counts the same way: "%1!.1s!" keeps all three
    // bytes of the euro sign.
    const Case cases[] = {
        {"Größe: %1!s! €", {"Müller"}, "Größe: Müller €"},
        {"%1!5s!|%1!-5s!|", {"äö"}, "   äö|äö   |"},
        {"%1!.2s!", {"äöü"}, "äö"},
        {"%1!.1s!", {"€uro"}, "€"},
        {"%1!.0s!|", {"x"}, "|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::formatMessage(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(FormatPrintf, ConversionsFlagsAndLengths)
{
    // Arguments are taken in order, and their own type decides how many bits are shown: -1 as an
    // int gives 4294967295 for %u, while %ld prints an int64 of 5000000000 in full, although a
    // long has 32 bits on Windows. %c takes a number as a code point (0x20AC is €) and only the
    // first character of a text. A null text prints as nothing, as does zero with %.0d.
    const Case cases[] = {
        {"executing SQL statement: '%s'", {"select 1"}, "executing SQL statement: 'select 1'"},
        {"%04d%02d%02d %02d:%02d:%02d:%03d - %d - %s\r\n", {2024, 3, 5, 7, 8, 9, 10, 3, "hi\r\nthere"},
         "20240305 07:08:09:010 - 3 - hi\r\nthere\r\n"},
        {"%05X|%08X|0x%08x", {0xABC, -1, 0x1F}, "00ABC|FFFFFFFF|0x0000001f"},
        {"%u|%lu|%ld|%I64d|%lld", {-1, std::numeric_limits<std::uint64_t>::max(), std::int64_t{5000000000},
                                   std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()},
         "4294967295|18446744073709551615|5000000000|-1|-9223372036854775808"},
        {"%25s --> %s", {"Vorname", "Name"}, "                  Vorname --> Name"},
        {"%4d / %d", {7, 12}, "   7 / 12"},
        {"%f|%4.1f|%.0f|%.2f", {36526.5, 3.14159, 2.7, -1.0}, "36526.500000| 3.1|3|-1.00"},
        {"%e|%E|%g|%G|%g", {12345.678, 0.00025, 0.0001, 1e-10, 100000.0},
         "1.234568e+04|2.500000E-04|0.0001|1E-10|100000"},
        {"%f|%d", {7, 2.99}, "7.000000|2"},
        {"%+d|% d|%-4d|%+.1f|%08.3f", {5, 5, 5, 2.26, -3.5}, "+5| 5|5   |+2.3|-003.500"},
        {"%#x|%#X|%#o|%o|%.3d|%.0d|", {255, 255, 8, 8, 7, 0}, "0xff|0XFF|010|10|007||"},
        {"%c%c%c", {65, 0x20AC, "äb"}, "A€ä"},
        {"%s|%s|%s", {std::string(), static_cast<const char*>(nullptr), 'x'}, "||x"},
        {"%5s|%-5s|%.2s", {"ä", "ß", "äöü"}, "    ä|ß    |äö"},
        {"100%% sure", {}, "100% sure"},
        {"%d%%", {50}, "50%"},
        {"%i", {true}, "1"},
        {"%.0f|%.3e", {1e22, -1e300}, "10000000000000000000000|-1.000e+300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::formatPrintf(c.pattern, c.args), c.expected) << c.pattern;

    // The largest double has 309 digits before the point, so with ".00" the result is 312
    // characters long and shows that long numbers are not cut.
    const std::string largest = win::formatPrintf("%.2f", {std::numeric_limits<double>::max()});
    EXPECT_EQ(largest.size(), 309u + 3u);
    EXPECT_TRUE(largest.starts_with("179769313486231570")) << largest;
    EXPECT_TRUE(largest.ends_with(".00")) << largest;
}

TEST(FormatPrintf, MissingArgumentsAndUnsupportedConversionsStayAsWritten)
{
    // A conversion left as written takes no argument: after %y, %n, %p and %*d the single argument
    // is still there for %s.
    const Case cases[] = {
        {"%s and %d", {"x"}, "x and %d"},
        {"%s %05X", {}, "%s %05X"},
        {"%y %n %p %*d %s", {"used"}, "%y %n %p %*d used"},
        {"trailing %", {}, "trailing %"},
        {"%l", {1}, "%l"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::formatPrintf(c.pattern, c.args), c.expected) << c.pattern;
}

// Makes a German locale available to setlocale: an installed one, or one compiled into a
// temporary folder named by LOCPATH (kept in folder, for removal). Returns its name, or
// nothing when neither works.
const char* germanLocale(std::string& folder)
{
    // A successful setlocale also puts the locale in force, which the caller relies on. On this
    // path folder stays empty, so there is nothing to remove later.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name))
            return name;
    // mkdtemp replaces the XXXXXX in the string itself, so folder holds the real name afterwards.
    folder = (std::filesystem::temp_directory_path() / "format_message_test.XXXXXX").string();
    // The folder is made before localedef is looked for, so it can exist even when nullptr is
    // returned; the caller removes it in that case too.
    if (!::mkdtemp(folder.data()) || ::access("/usr/bin/localedef", X_OK) != 0)
        return nullptr;
    const std::string target = folder + "/de_DE.UTF-8";
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The order matters: pid is valid only after a successful spawn, and status only after waitpid
    // has returned that pid. An end by signal counts as a failure, like a nonzero exit code.
    if (::posix_spawn(&pid, "/usr/bin/localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0
        || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return nullptr;
    ::setenv("LOCPATH", folder.c_str(), 1);
    // LOCPATH has to be set before this call, because setlocale looks there for a folder with the
    // locale's name.
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
}

TEST(FormatPrintf, NumbersIgnoreTheProcessLocale)
{
    std::string folder;
    const char* german = germanLocale(folder);
    if (!german) {
        // The removal comes first because GTEST_SKIP returns from the test.
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no German locale can be had on this machine";
    }
    // Without a decimal comma in force, the expectations below would hold even for a formatter
    // that follows the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale in force writes decimal commas";
    const std::string printed = win::formatPrintf("%f %g %e", {36526.5, 2.5, 1500.0});
    const std::string inserted = win::formatMessage("%1 %2!s!", {0.75, 1.5});
    // The locale belongs to the whole process, so it is set back for the tests that run
    // afterwards; both results are already stored.
    std::setlocale(LC_NUMERIC, "C");
    if (!folder.empty())
        std::filesystem::remove_all(folder);
    EXPECT_EQ(printed, "36526.500000 2.5 1.500000e+03");
    EXPECT_EQ(inserted, "0.75 1.5");
}

}  // namespace
