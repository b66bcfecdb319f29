// The real rur.rorov ended by SIGTERM while its start waits for a person: the login dialog is
// open (offscreen, but attended, so it stays), alone or under the first-start message box. The
// signal must not wait for an answer: the program ends within seconds with exit code 0, its
// log written to the end and its single-instance guard released, and it logs nobody in.
#include "base/testsupport/log_entries.h"
#include "base/testsupport/program_run.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;
using testsupport::ProgramFixture;
using testsupport::ProgramRun;

namespace {

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

win::RegistryKey productKey()
{
    return win::RegistryKey(win::Hive::LocalMachine, kProductKey);
}

bool logHas(const ProgramFixture& fixture, const std::string& text)
{
    return testsupport::readFile(fixture.logFile()).find(text) != std::string::npos;
}

struct Case {
    const char* name;
    bool firstStart;     // the first-start message box opens over the login
    const char* marker;  // a log line written while the login is being made
};

class CloseSignalProgramTest : public ::testing::TestWithParam<Case> {};

TEST_P(CloseSignalProgramTest, SigtermWhileTheStartWaitsForAnAnswerEndsTheProgramCleanly)
{
    const Case c = GetParam();
    ProgramFixture fixture;
    // Dialogs wait for an answer although there is no screen.
    ::setenv("RUR_UNATTENDED", "0", 1);
    productKey().setText("DefaultLogonName", "Administrator");
    if (c.firstStart)
        productKey().setText("FirstTime", "1");

    ProgramRun run(fixture, {"/NOUPLOAD"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return logHas(fixture, c.marker) || !run.running(); }))
        << testsupport::readFile(fixture.logFile());
    // The dialog is up and nobody answers it: the program keeps waiting. (The pause only gives a
    // wrongly ending program the chance to show it; a slow machine can only make it pass.)
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(run.running()) << run.standardError();
    ASSERT_TRUE(testsupport::namedEventIsSet("rur.rorov"));
    EXPECT_FALSE(logHas(fixture, "Contact::~Contact - shutting down"));

    // Nobody ever answers the dialog, so ending at all shows that the signal did not wait for an
    // answer; the bound is only against a hang.
    EXPECT_EQ(run.close(60s), 0) << run.standardError();

    EXPECT_FALSE(testsupport::namedEventIsSet("rur.rorov"));
    const std::string log = testsupport::readFile(fixture.logFile());
    EXPECT_NE(log.find("Contact::Contact_Close"), std::string::npos) << log;
    EXPECT_NE(log.find("Contact::~Contact - shutting down"), std::string::npos) << log;
    // Ended, not answered: nobody was logged in, so the first-start mark stays.
    EXPECT_EQ(productKey().value("FirstTime").has_value(), c.firstStart);
    // Nothing was answered unattended on standard error either.
    EXPECT_EQ(run.standardError().find("dialog closed unattended"), std::string::npos)
        << run.standardError();
}

INSTANTIATE_TEST_SUITE_P(
    StartDialogs, CloseSignalProgramTest,
    ::testing::Values(Case{"LoginOpen", false, "Contact::Contact_Create - security.exe"},
                      Case{"MessageBoxOverTheLogin", true,
                           "Login::Login_Create - first start of rur.rorov after installation"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
