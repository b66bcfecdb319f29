// The login of the real program started unattended: the restart hand-over logs the preselected
// user in only when the exiting instance's one-time secret is there and names him; the value
// "Restart" alone logs nobody in. A login shows itself in the registry: it deletes "FirstTime".
#include "base/rights/restart_secret.h"
#include "base/testsupport/log_entries.h"
#include "base/testsupport/program_run.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ProgramFixture;
using testsupport::ProgramRun;

namespace {

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

win::RegistryKey productKey()
{
    return win::RegistryKey(win::Hive::LocalMachine, kProductKey);
}

TEST(LoginProgramTest, RestartHandOverNeedsTheMatchingSecret)
{
    struct Case {
        const char* name;
        bool secret;
        bool loggedIn;
    };
    for (const Case c : {Case{"with the secret", true, true}, Case{"without the secret", false, false}}) {
        SCOPED_TRACE(c.name);
        ProgramFixture fixture;
        productKey().setText("DefaultLogonName", "Administrator");
        productKey().setText("FirstTime", "1");
        productKey().setText("Restart", "1");
        if (c.secret) {
            ASSERT_TRUE(apprights::WriteRestartSecret(1));
        }

        ProgramRun run(fixture, {"/NOUPLOAD"});
        ASSERT_TRUE(run.started());
        // "Restart" goes as soon as the login dialog is created, whatever follows.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !productKey().value("Restart") || !run.running(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !c.loggedIn || !productKey().value("FirstTime") || !run.running();
        }));
        ASSERT_TRUE(run.running()) << run.standardError();
        EXPECT_EQ(run.close(), 0);

        EXPECT_FALSE(productKey().value("Restart"));
        EXPECT_FALSE(std::filesystem::exists(apprights::RestartSecretPath()));
        EXPECT_EQ(productKey().value("FirstTime").has_value(), !c.loggedIn);
        const std::string log = testsupport::readFile(fixture.logFile());
        EXPECT_EQ(log.find("restart request refused") != std::string::npos, !c.loggedIn) << log;
        EXPECT_NE(log.find("Contact::Contact_Create - Language = "), std::string::npos);
    }
}

}  // namespace
