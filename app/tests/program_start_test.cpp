// rur.rorov as a program: refusals beside a running instance or upload, the debug log it
// starts, the ODBC entries it writes, and the checks of the installation and the database file.
// Each test starts the built program on a program directory, registry and runtime folder of
// its own, unattended (message boxes go to standard error and take their default button).
#include "base/testsupport/log_entries.h"
#include "base/testsupport/program_run.h"
#include "platform/win/files.h"
#include "platform/win/named_event.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace std::chrono_literals;
using testsupport::ProgramFixture;
using testsupport::ProgramRun;

namespace {

// Runs the built program as a child process and judges it from outside, by its standard error,
// exit code, log file, registry values and named event. A test first prepares its fixture
// (registry values, files, events), then starts a run, waits for the guard event or for the exit,
// and closes the program before it reads what was left behind. Runs made on the same fixture see
// each other's traces, which the tests for a second start, missing files and the database file
// depend on.
constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
constexpr const char* kMessageSource = "Software\\ODBC\\ODBC.INI\\DSNmessage";
constexpr const char* kAddressSource = "Software\\ODBC\\ODBC.INI\\DARedavadu";

// Gives the text only when the value exists and is of type Text. A missing value or one of another
// type comes back as nullopt, so comparing the result with an expected string fails in both cases.
std::optional<std::string> machineText(const std::string& key, const std::string& name)
{
    const auto value = win::regGetValue(win::Hive::LocalMachine, key, name);
    if (!value || value->type != win::RegType::Text)
        return std::nullopt;
    return value->text;
}

// Starts the program and waits until it holds its single-instance guard.
void startAndWaitUntilRunning(ProgramRun& run)
{
    // The ASSERT macros return from the function they stand in, so this helper has to stay void.
    ASSERT_TRUE(run.started());
    // The wait also ends when the program exits, so a refused start is noticed without using up
    // the whole waiting time. The check after it tells the two outcomes apart and prints what the
    // program wrote.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return testsupport::namedEventIsSet("rur.rorov") || !run.running();
    }));
    ASSERT_TRUE(run.running()) << run.standardError();
}

}  // namespace

TEST(ProgramStartTest, SecondStartIsRefusedWhileTheFirstKeepsRunning)
{
    ProgramFixture fixture;
    ProgramRun first(fixture);
    startAndWaitUntilRunning(first);

    // Uses the same fixture as the first run, so it meets the guard that the first one holds.
    ProgramRun second(fixture);
    // A refusal also exits with 0. Only the text on standard error shows that the start was
    // refused.
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_NE(second.standardError().find(
                  "rur.rorov: rur.rorov cannot be started more than once at the same time!\r\n\n"
                  "rur.rorov l\u00e4uft bereits. Auf einem Computer kann rur.rorov nicht mehr als "
                  "einmal gleichzeitig gestartet werden."),
              std::string::npos)
        << second.standardError();

    // The refused start must neither end the first run nor clear its guard; the guard goes only
    // when the first run closes.
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(testsupport::namedEventIsSet("rur.rorov"));
    EXPECT_EQ(first.close(), 0);
    EXPECT_FALSE(testsupport::namedEventIsSet("rur.rorov"));
}

TEST(ProgramStartTest, RefusesWhileUploadOrHandheldExportRuns)
{
    struct Case {
        const char* event;
        const char* text;
    };
    // The texts are compared character by character, including the line ends and the double space
    // in the second one.
    const Case cases[] = {
        {"rur.sync", "rur.rorov cannot start while synchronization is still running!\r\n\n"
                     "rur.rorov kann nicht gestartet werden w\u00e4hrend die Synchronisation noch "
                     "l\u00e4uft!"},
        {"rur.palmsync", "rur.rorov cannot start while Palm HotSync is  running!\r\n\n"
                         "rur.rorov kann nicht gestartet werden w\u00e4hrend die Palm HotSync "
                         "Synchronisation l\u00e4uft!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // A new fixture for each case, so the check below that no log exists is not upset by the
        // log of the previous case's successful start.
        ProgramFixture fixture;
        win::NamedEvent busy;
        // Manual reset, so a wait on the event would not clear it: it stays set until the test
        // resets it.
        ASSERT_TRUE(busy.create(c.event, win::NamedEvent::Reset::Manual, true));

        ProgramRun run(fixture);
        EXPECT_EQ(run.waitForExit(), 0);
        EXPECT_NE(run.standardError().find(std::string("rur.rorov: ") + c.text), std::string::npos)
            << run.standardError();
        // Refused before anything else: no log, no guard left behind.
        EXPECT_FALSE(std::filesystem::exists(fixture.logFile()));
        EXPECT_FALSE(testsupport::namedEventIsSet("rur.rorov"));

        // With the event gone, the same installation must start normally, which shows that the
        // refusal left nothing that blocks a later start.
        busy.reset();
        ProgramRun later(fixture);
        startAndWaitUntilRunning(later);
        EXPECT_EQ(later.close(), 0);
    }
}

TEST(ProgramStartTest, DebugLogBeginsWithTheBannerAndKeepsTheLineFormat)
{
    ProgramFixture fixture;
    ProgramRun run(fixture);
    startAndWaitUntilRunning(run);
    ASSERT_EQ(run.close(), 0);

    const std::string content = testsupport::readFile(fixture.logFile());
    // The second line is indented by 28 spaces to stand under the text of the first: 21 characters
    // not compared here plus the 7 of " - 3 - ".
    const std::string banner = " - 3 - " + std::string(83, '*') + "\r\n" + std::string(28, ' ') +
                               "Contact::Contact - rur.rorov starting\r\n\r\n";
    // Makes sure the comparison below stays inside the file. The banner is 161 characters long (7
    // + 83 + 2 + 28 + 41), so the log must hold at least 182.
    ASSERT_GE(content.size(), 21 + banner.size());
    EXPECT_EQ(content.substr(21, banner.size()), banner);
    const auto entries = testsupport::parseLogEntries(content);
    ASSERT_TRUE(entries.has_value()) << content;
    for (const auto& entry : *entries) {
        EXPECT_GE(entry.level, 0);
        EXPECT_LE(entry.level, 5);
        // The text searched for is the one the data source test expects as PWD, so it must not
        // turn up in any log entry.
        EXPECT_EQ(entry.text.find("mzt"), std::string::npos) << "password in the log";
    }
}

TEST(ProgramStartTest, TruncatesALogAboveTheLimitAndAppendsToOneAtIt)
{
    struct Case {
        std::size_t size;
        bool truncated;
    };
    // The two sizes are one byte apart and pin the boundary: a log of 1048575 bytes is kept and
    // extended, one of 1048576 is emptied first.
    for (const Case c : {Case{1048575, false}, Case{1048576, true}}) {
        SCOPED_TRACE(c.size);
        ProgramFixture fixture;
        // The filler has no line end, so in the appending case the first new entry starts directly
        // at offset old.size().
        const std::string old(c.size, '.');
        testsupport::writeFile(fixture.logFile(), old);
        ProgramRun run(fixture);
        startAndWaitUntilRunning(run);
        ASSERT_EQ(run.close(), 0);

        const std::string content = testsupport::readFile(fixture.logFile());
        // Only what this run wrote is parsed: the whole file after a truncation, otherwise the
        // part behind the filler, which is not in the log's format.
        const std::string fresh = c.truncated ? content : content.substr(old.size());
        if (!c.truncated) {
            ASSERT_GT(content.size(), old.size());
            EXPECT_EQ(content.compare(0, old.size(), old), 0);
        }
        const auto entries = testsupport::parseLogEntries(fresh);
        ASSERT_TRUE(entries.has_value()) << fresh.substr(0, 300);
        // After a truncation the note about it comes first, and at least one more entry must
        // follow it. When appending, the banner itself is the first entry.
        ASSERT_GE(entries->size(), c.truncated ? 2u : 1u);
        if (c.truncated) {
            EXPECT_EQ((*entries)[0].text, "Contact::LogMessageThread - DebugFile truncated");
            EXPECT_EQ((*entries)[0].level, 3);
            // Far below the 1048576 bytes of filler, so the old content is really gone and not
            // merely followed by the note.
            EXPECT_LT(content.size(), 4096u);
        } else {
            EXPECT_EQ((*entries)[0].text.rfind(std::string(83, '*'), 0), 0u);
        }
    }
}

TEST(ProgramStartTest, WritesTheDataSourcesUnlessConfigurationIsDisabledExactly)
{
    struct Case {
        std::optional<std::string> configuration;
        bool written;
    };
    // Only the exact text "disabled" switches the configuration off. A capital letter, a trailing
    // space or no value at all leaves it on.
    const Case cases[] = {
        {std::nullopt, true},
        {"Disabled", true},
        {"disabled ", true},
        {"disabled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration.value_or("(none)"));
        ProgramFixture fixture;
        // For the nullopt case the value is not written at all, which is different from writing an
        // empty text.
        if (c.configuration) {
            ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, kProductKey, "ODBC_configuration",
                                       win::RegValue::ofText(*c.configuration)),
                      win::RegStatus::Ok);
        }
        ProgramRun run(fixture);
        startAndWaitUntilRunning(run);
        ASSERT_EQ(run.close(), 0);

        const std::string dir = fixture.programDir();
        // The driver and translator entries are written in every case.
        EXPECT_EQ(machineText("Software\\ODBC\\ODBCINST.INI\\ASA6 for rur.rorov", "Driver"),
                  dir + "dbodbc6.dll");
        EXPECT_EQ(machineText("Software\\ODBC\\ODBCINST.INI\\ASA6 Translator for rur.rorov",
                              "Translator"),
                  dir + "dbodtr6.dll");
        // When disabled, neither data source may hold a single value, and the log must give the
        // reason. The checks after this block apply to the written sources only.
        if (!c.written) {
            EXPECT_TRUE(win::regValueNames(win::Hive::LocalMachine, kMessageSource).empty());
            EXPECT_TRUE(win::regValueNames(win::Hive::LocalMachine, kAddressSource).empty());
            const std::string log = testsupport::readFile(fixture.logFile());
            EXPECT_NE(log.find(" - 3 - Contact::Contact - internal ODBC configuration disabled\r\n"),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(machineText(kMessageSource, "DatabaseFile"), dir + "Database/Message.DB");
        EXPECT_EQ(machineText(kMessageSource, "Start"), dir + "RTENG6.EXE");
        EXPECT_EQ(machineText(kMessageSource, "UID"), "dba");
        EXPECT_EQ(machineText(kMessageSource, "PWD"), "mzt");
        EXPECT_EQ(machineText(kAddressSource, "DatabaseFile"),
                  dir + "Database/qortarvo_database.DB");
        EXPECT_EQ(machineText(kAddressSource, "Start"), dir + "RTENG6.EXE -c 20971520");
        EXPECT_EQ(machineText(kAddressSource, "TranslationName"), "ASA6 Translator for rur.rorov");
        // The exact count also catches a value added or dropped that is not compared by name
        // above. Whoever changes the set of values written has to change these numbers too.
        EXPECT_EQ(win::regValueNames(win::Hive::LocalMachine, kMessageSource).size(), 14u);
        EXPECT_EQ(win::regValueNames(win::Hive::LocalMachine, kAddressSource).size(), 14u);
        EXPECT_TRUE(std::filesystem::is_directory(dir + "Sync"));
        EXPECT_TRUE(std::filesystem::is_directory(dir + "Files"));
    }
}

TEST(ProgramStartTest, ClosesItsDataFoldersToOtherUsers)
{
    // Folders an older installation left readable by everyone are the owner's alone after a start.
    ProgramFixture fixture;
    const std::string dir = fixture.programDir();
    for (const char* folder : {"Sync", "Files", "logs"}) {
        std::filesystem::create_directory(dir + folder);
        // Sets the mode explicitly because create_directory applies the umask, which could already
        // have removed the rights this test needs to see taken away.
        std::filesystem::permissions(dir + folder, std::filesystem::perms(0755));
    }
    ProgramRun run(fixture);
    startAndWaitUntilRunning(run);
    ASSERT_EQ(run.close(), 0);
    // The whole mode is compared, so it must be exactly 0700: the group and others lose their
    // rights and the owner keeps full access.
    for (const char* folder : {"Sync", "Files", "logs"})
        EXPECT_EQ(std::filesystem::status(dir + folder).permissions(), std::filesystem::perms::owner_all) << folder;
}

TEST(ProgramStartTest, StopsWhenARequiredFileIsMissingAndWarnsOfEachOptionalOne)
{
    ProgramFixture fixture;
    // The optional files are removed together with the required one. The first run stops at the
    // required file; the second, with that file restored, gets as far as running and warns of
    // these two.
    std::filesystem::remove(fixture.programDir() + "manual.pdf");
    std::filesystem::remove(fixture.programDir() + "anleit.pdf");
    std::filesystem::remove(fixture.programDir() + "Database/Message.DB");

    ProgramRun missingRequired(fixture);
    EXPECT_EQ(missingRequired.waitForExit(), 0);
    EXPECT_NE(missingRequired.standardError().find(
                  "rur.rorov: One or more required files are missing in the rur.rorov program "
                  "directory:\r\n\nDatabase/Message.DB\r\n"),
              std::string::npos)
        << missingRequired.standardError();
    // The box names the file relative to the program directory, while the log gives its full path,
    // at level 0.
    EXPECT_NE(testsupport::readFile(fixture.logFile())
                  .find(" - 0 - Contact::Contact - " + fixture.programDir() +
                        "Database/Message.DB is missing, terminating\r\n"),
              std::string::npos);

    std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/Message.DB",
                               fixture.programDir() + "Database/Message.DB");
    ProgramRun missingOptional(fixture);
    startAndWaitUntilRunning(missingOptional);
    EXPECT_EQ(missingOptional.close(), 0);
    const std::string errors = missingOptional.standardError();
    const std::string box = "One or more optional files are missing";
    // The second search starts one character after the first hit, otherwise it would find the same
    // box again.
    const auto first = errors.find(box);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(errors.find(box, first + 1), std::string::npos) << "two boxes";
}

TEST(ProgramStartTest, ChecksTheDatabaseFileOfTheDataSource)
{
    ProgramFixture fixture;
    // The three stages below build on each other in one fixture: what one leaves in the registry
    // and on disk is where the next begins.
    const std::string defaultFile = fixture.programDir() + "Database/qortarvo_database.DB";

    // Held by another program: refused.
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, kAddressSource, "DatabaseFile",
                               win::RegValue::ofText(defaultFile)),
              win::RegStatus::Ok);
    {
        // The block ends the holder's life before the next stage, whose start falls back to this
        // same file and must not find it in use.
        win::ExclusiveFile holder;
        ASSERT_TRUE(holder.open(defaultFile));
        ProgramRun inUse(fixture);
        EXPECT_EQ(inUse.waitForExit(), 0);
        EXPECT_NE(inUse.standardError().find("The rur.rorov database file '" + defaultFile +
                                             "' is already in use by another user."),
                  std::string::npos)
            << inUse.standardError();
    }

    // A missing file elsewhere: the question's default answer takes the default database.
    const std::string elsewhere = fixture.dir().path() + "server/addresses.DB";
    // The test creates no file at this path, so the program finds the data source pointing to
    // nothing.
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, kAddressSource, "DatabaseFile",
                               win::RegValue::ofText(elsewhere)),
              win::RegStatus::Ok);
    ProgramRun switched(fixture);
    startAndWaitUntilRunning(switched);
    EXPECT_EQ(switched.close(), 0);
    EXPECT_NE(switched.standardError().find("Cannot find the rur.rorov database file:\r\n" + elsewhere),
              std::string::npos);
    // The switch is written back to the data source, so the last stage starts with the default
    // path already entered.
    EXPECT_EQ(machineText(kAddressSource, "DatabaseFile"), defaultFile);

    // The default database itself missing: fatal.
    std::filesystem::remove(defaultFile);
    // The data source now names the default file itself, so there is no other database to fall
    // back to and the program ends, again with exit code 0.
    ProgramRun missing(fixture);
    EXPECT_EQ(missing.waitForExit(), 0);
    EXPECT_NE(missing.standardError().find("The rur.rorov database file '" + defaultFile +
                                           "' is missing."),
              std::string::npos)
        << missing.standardError();
}

TEST(ProgramStartTest, ReadsTheSwitchesWithoutRegardToCase)
{
    // The switches change nothing visible yet but must not disturb the start.
    ProgramFixture fixture;
    // One switch in lower case, one in mixed case and one argument that is no switch: none of them
    // may keep the program from starting or from closing with 0.
    ProgramRun run(fixture, {"/nosync", "/NoUpload", "unknown"});
    startAndWaitUntilRunning(run);
    EXPECT_EQ(run.close(), 0);
}
