// The dialler: how parameters are split and the number put in, how the settings are stored
// (administrator only), and a real start of a recorder program that reports the argv it got.
#include "tools/settings/core/telephony.h"

#include "product_key_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

struct ArgumentCase {
    const char* parameters;
    const char* number;
    Args expected;
};

TEST(DialArguments, SplitOnceAndPutTheNumberIntoOneArgument)
{
    const ArgumentCase cases[] = {
        // a switch and the quoted placeholder, as stored: the number with its blanks is one argument
        {"/dial \"%field%\"", "+49 (89) 123 45-6", {"/dial", "+49 (89) 123 45-6"}},
        // quotes, letters and shell characters of the number are dropped, never interpreted
        {"/dial \"%field%\"", "0\"; rm -rf ~ \"1", {"/dial", "0  -  1"}},
        {"-n %field% -q", "$(reboot)`id`|&;<>089*1#", {"-n", "()089*1#", "-q"}},
        {"--number=%field%", "08 9/12.3", {"--number=08 9/12.3"}},
        {"call:%field%", "Tel. 0171 ABC", {"call:. 0171"}},
        // blanks inside double quotes stay, the quotes go; runs of blanks separate once
        {"  -a   \"two words\" \"\"  %field%", "5", {"-a", "two words", "", "5"}},
        // only the first placeholder takes the number
        {"%field% %field%", "7", {"7", "%field%"}},
        // upper case is no placeholder; without one the parameters pass unchanged
        {"/x %FIELD%", "7", {"/x", "%FIELD%"}},
        {"", "7", {}},
    };
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(toolsettings::DialArguments(c.parameters, c.number), c.expected) << c.parameters << " / " << c.number;
}

TEST(DialSettings, TheFirstPlaceholderIsQuotedOnce)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/d %field%", "/d \"%field%\""},
        {"/d \"%field%\" %field%", "/d \"%field%\" %field%"},
        {"/d %field% %field%", "/d \"%field%\" %field%"},
        {"/d %FIELD%", "/d %FIELD%"},
        {"", ""},
    };
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(toolsettings::QuotePlaceholder(given), stored) << given;
    EXPECT_TRUE(toolsettings::HasPlaceholderAnyCase("/d %FIELD%"));
    EXPECT_FALSE(toolsettings::HasPlaceholderAnyCase("/d %feld%"));
    EXPECT_TRUE(toolsettings::HasOddQuotes("\"/opt/dial"));
    EXPECT_FALSE(toolsettings::HasOddQuotes("\"/opt/my dial\""));
}

using DialTest = toolsettingstest::ProductKeyTest;

TEST_F(DialTest, SavingNeedsTheAdministratorAndRemoveDeletesBoth)
{
    services_.userId = 0;
    EXPECT_EQ(toolsettings::SaveDialSettings(services_, "/opt/dial", "-n %field%"), toolsettings::DialSave::NeedAdministrator);
    EXPECT_FALSE(key().text(toolsettings::kDialApplicationValue));

    services_.userId = 1;
    EXPECT_EQ(toolsettings::SaveDialSettings(services_, "/opt/dial", "-n %field%"), toolsettings::DialSave::Saved);
    EXPECT_EQ(key().text(toolsettings::kDialApplicationValue), "/opt/dial");
    EXPECT_EQ(key().text(toolsettings::kDialParametersValue), "-n \"%field%\"");
    EXPECT_TRUE(toolsettings::IsDiallerConfigured(services_));

    services_.userId = 0;
    EXPECT_EQ(toolsettings::SaveDialSettings(services_, "", ""), toolsettings::DialSave::NeedAdministrator);
    EXPECT_TRUE(toolsettings::IsDiallerConfigured(services_));
    services_.userId = 1;
    EXPECT_EQ(toolsettings::SaveDialSettings(services_, "", ""), toolsettings::DialSave::Removed);
    EXPECT_FALSE(key().text(toolsettings::kDialApplicationValue));
    EXPECT_FALSE(key().text(toolsettings::kDialParametersValue));
    EXPECT_FALSE(toolsettings::IsDiallerConfigured(services_));
}

// Reads what the recorder writes into the pipe, waiting for it (not for a time) up to a bound
// that only a hung start reaches.
Args readRecord(int fd)
{
    std::string bytes;
    char buffer[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            break;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EAGAIN)
            break;
    }
    Args args;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(bytes.substr(start, end - start));
    return args;
}

TEST_F(DialTest, TheStartedProgramGetsExactlyTheExpectedArgv)
{
    const std::string recorder = std::string(RUR_TEST_BIN_DIR) + "tools_settings_core_argv_recorder";
    // The stored program path holds a blank and comes in quotes, as a Windows path would.
    const std::string program = dir_.sub("my tools") + "dialler";
    std::filesystem::copy_file(recorder, program);
    services_.userId = 1;
    ASSERT_EQ(toolsettings::SaveDialSettings(services_, "\"" + program + "\"", "/line 2 /dial %field% \"a b\""),
              toolsettings::DialSave::Saved);

    // The parameters of each case are the ones the start logs: the stored text with the number in.
    const ArgumentCase cases[] = {
        {"/line 2 /dial \"+49 89 12 34\" \"a b\"", "+49 89 \"12\" 34", {"/line", "2", "/dial", "+49 89 12 34", "a b"}},
        {"/line 2 /dial \"0800     //\" \"a b\"", "0800 SHELL; echo $HOME > /tmp/x && `id`",
         {"/line", "2", "/dial", "0800     //", "a b"}},
        {"/line 2 /dial \"(0)89 * 7 # 1\" \"a b\"", "'(0)89' * 7 # 1", {"/line", "2", "/dial", "(0)89 * 7 # 1", "a b"}},
    };
    for (const ArgumentCase& c : cases) {
        const std::string fifo = dir_.path() + "record.fifo";
        ::unlink(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ::setenv("RUR_ARGV_RECORD", fifo.c_str(), 1);
        const toolsettings::DialResult result = toolsettings::MakePhoneCall(services_, c.number);
        ASSERT_TRUE(result.started) << result.failure.value_or("");
        EXPECT_EQ(result.program, program);
        EXPECT_EQ(readRecord(fd), c.expected) << c.number;
        EXPECT_EQ(services_.log.back(), "4 Contact::StartChildProcess - starting application '" + program +
                                            "' with parameters '" + c.parameters + "'");
        ::close(fd);
    }
    ::unsetenv("RUR_ARGV_RECORD");
}

TEST_F(DialTest, NothingIsStartedWithoutANumberOrADialler)
{
    EXPECT_FALSE(toolsettings::MakePhoneCall(services_, "0891234").started);  // nothing configured
    services_.userId = 1;
    ASSERT_EQ(toolsettings::SaveDialSettings(services_, dir_.path() + "missing dialler", "%field%"),
              toolsettings::DialSave::Saved);
    for (const char* number : {"", "   ", "abc"})
        EXPECT_FALSE(toolsettings::MakePhoneCall(services_, number).started) << number;
    const toolsettings::DialResult missing = toolsettings::MakePhoneCall(services_, "0891234");
    EXPECT_FALSE(missing.started);
    ASSERT_TRUE(missing.failure);
    EXPECT_FALSE(missing.programExists);
    EXPECT_EQ(missing.program, dir_.path() + "missing dialler");
}

}  // namespace
