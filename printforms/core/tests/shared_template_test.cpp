// A form template of an installation two accounts share, written back by one account (the data
// file chosen with "Daten öffnen") and read by the other's next form print. Each account has a
// group of its own besides the installation's, as accounts have; each step runs as its account
// in a program of its own (form_template_runner, through setpriv). The template keeps the
// installation's group and the access that group had, whoever wrote it last and whether or not
// `templates/` was made group-shared; a write-back the account may not make is told with its
// cause.
//
// Runs as root only (the accounts are made with setpriv).
#include "base/testsupport/temp_dir.h"
#include "platform/win/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr gid_t kInstallation = 47150;
constexpr uid_t kAccountA = 47151;
constexpr uid_t kAccountB = 47152;

// The account's own group.
gid_t ownGroup(uid_t account)
{
    return account + 2;
}

class SharedTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts need the tests to run as root";
        ASSERT_EQ(::chown(dir_.directory().c_str(), 0, kInstallation), 0);
        ASSERT_EQ(::chmod(dir_.directory().c_str(), 0750), 0);
        templates_ = dir_.sub("templates");
        template_ = templates_ + "standard.ini";
        testsupport::writeFile(template_, "[GUI]\r\nFormName=Standard\r\nDataSource=standard.csv\r\n");
    }

    // The templates folder and the template as the case has them.
    void arrange(uid_t folderOwner, mode_t folderMode, mode_t fileMode)
    {
        ASSERT_EQ(::chown(templates_.c_str(), folderOwner, kInstallation), 0);
        ASSERT_EQ(::chmod(templates_.c_str(), folderMode), 0);
        ASSERT_EQ(::chown(template_.c_str(), kAccountA, kInstallation), 0);
        ASSERT_EQ(::chmod(template_.c_str(), fileMode), 0);
    }

    // One step as the account: "write" with the data source, or "read".
    win::RunResult as(uid_t account, const std::string& road, const std::string& source = {})
    {
        std::vector<std::string> args{"--reuid=" + std::to_string(account), "--regid=" + std::to_string(ownGroup(account)),
                                      "--groups=" + std::to_string(ownGroup(account)) + "," + std::to_string(kInstallation),
                                      RUR_TEST_BIN_DIR "printforms_core_form_template_runner", road, template_};
        if (road == "write")
            args.push_back(source);
        const win::RunResult run = win::runAndCollectOutput("/usr/bin/setpriv", args, 60000);
        EXPECT_TRUE(run.finished);
        return run;
    }

    static std::string errorOf(const win::RunResult& run) { return run.error + run.output; }


    testsupport::TempDir dir_;
    std::string templates_;
    std::string template_;
};

TEST_F(SharedTemplate, AWrittenBackTemplateKeepsTheInstallationsGroupAndWhatItsGroupMayDo)
{
    const struct {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        mode_t fileMode;
        std::vector<uid_t> writers;  // each writes, then the other account reads
    } cases[] = {
        {"as the build leaves the folder, the file given to the group", kAccountA, 0755, 0640, {kAccountA}},
        {"group-shared without the set-group-id bit", 0, 0770, 0660, {kAccountB, kAccountA}},
        {"group-shared", 0, 02770, 0660, {kAccountA, kAccountB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.folderOwner, c.folderMode, c.fileMode);
        for (const uid_t writer : c.writers) {
            const std::string source = "data-of-" + std::to_string(writer) + ".csv";
            const win::RunResult written = as(writer, "write", source);
            EXPECT_EQ(written.exitCode, 0) << errorOf(written);
            const uid_t reader = writer == kAccountA ? kAccountB : kAccountA;
            const win::RunResult read = as(reader, "read");
            EXPECT_EQ(read.exitCode, 0) << errorOf(read);
            struct stat st {};
            ASSERT_EQ(::stat(template_.c_str(), &st), 0);
            EXPECT_EQ(st.st_gid, kInstallation);
            EXPECT_EQ(st.st_mode & 07777, c.fileMode);
            EXPECT_NE(testsupport::readFile(template_).find("DataSource=" + source), std::string::npos);
        }
    }
}

TEST_F(SharedTemplate, AWriteBackTheAccountMayNotMakeIsToldWithItsCause)
{
    // The folder as the build left it for account A: B reads the template through the group,
    // but may not make a file beside it.
    arrange(kAccountA, 0755, 0640);
    const std::string before = testsupport::readFile(template_);
    const win::RunResult written = as(kAccountB, "write", "b.csv");
    EXPECT_EQ(written.exitCode, 1);
    EXPECT_EQ(written.output, "Die Datei \"" + template_ + "\" darf nicht geschrieben werden (keine Berechtigung)\n");
    EXPECT_EQ(testsupport::readFile(template_), before);
}

}  // namespace
