// Tests of the registry store: typed values, names without case, key trees, missing keys, the
// store files, and writers in several threads and processes, one of them killed mid-write.
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using win::Hive;
using win::RegStatus;
using win::RegType;
using win::RegValue;

// Runs the win::reg functions and win::RegistryKey against real SQLite files in a temporary
// folder. The environment decides which store a call reaches: RUR_REGISTRY_DIR places the user
// hive and RUR_PROGRAM_DIR the machine hive, and several tests change them halfway to move to
// another store. Stores stay open between calls, so tests that inspect, move or reopen a file call
// win::regCloseStores first. Tests with several processes fork through startChild, report through
// exit codes or a pipe, and collect the child with waitChild.
bool sameValue(const RegValue& a, const RegValue& b)
{
    if (a.type != b.type)
        return false;
    // Compares just the member that belongs to the type, so leftovers in the other members do not
    // make two values differ.
    switch (a.type) {
    case RegType::Text: return a.text == b.text;
    case RegType::Number: return a.number == b.number;
    case RegType::Binary: return a.bytes == b.bytes;
    }
    // Reached only when the type is none of the three listed ones.
    return false;
}

// Runs `body` in a forked child that ends with its result as exit code.
pid_t startChild(const std::function<int()>& body)
{
    // The child starts with a copy of this process, including the environment that selects the
    // stores. A failed gtest check there would not reach the parent, which is why bodies answer
    // with a number.
    const pid_t pid = fork();
    // _exit() ends the child right here, without static destructors or the flushing of copied
    // stdio buffers. Returning instead would let the rest of the test run twice.
    if (pid == 0)
        _exit(body());
    return pid;
}

// The child's exit code, or -signal when a signal ended it.
int waitChild(pid_t pid)
{
    int status = 0;
    // -1000 cannot be mistaken for a result: exit codes are 0 to 255, and signals give small
    // negative numbers.
    if (waitpid(pid, &status, 0) != pid)
        return -1000;
    // A body that returns 2 gives 2; a child ended by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Every test works in a registry folder of its own, and in an installation of its own, whose
// machine hive lies in "<dir>/install/Registry/".
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = temp_.directory();
        // Set again before each test, so a test may point the variables elsewhere without
        // affecting the next one.
        setenv("RUR_REGISTRY_DIR", dir_.c_str(), 1);
        setenv("RUR_PROGRAM_DIR", (dir_ + "/install").c_str(), 1);
    }
    // TearDown runs before the members are destroyed, so the stores are closed before temp_ goes
    // away.
    void TearDown() override { win::regCloseStores(); }

    testsupport::TempDir temp_;
    std::string dir_;
};

TEST_F(Registry, TypedValuesRoundTrip)
{
    // Chosen for the edges: the nul text is built with its length 3, since the literal alone would
    // stop after "a"; 0x80000000 would turn negative in a signed 32-bit number; and empty text and
    // empty bytes must come back as values, not as missing.
    const std::vector<std::pair<std::string, RegValue>> cases = {
        {"Empty text", RegValue::ofText("")},
        {"Text", RegValue::ofText("Software\\RUR \"quoted\" ;,=")},
        {"Lines", RegValue::ofText("first\r\nsecond\ttab")},
        {"Unicode", RegValue::ofText("Grüße, € und Ключ")},
        {"Embedded nul", RegValue::ofText(std::string("a\0b", 3))},
        {"Zero", RegValue::ofNumber(0)},
        {"Seven", RegValue::ofNumber(7)},
        {"Largest", RegValue::ofNumber(0xFFFFFFFFu)},
        {"High bit", RegValue::ofNumber(0x80000000u)},
        {"No bytes", RegValue::ofBytes({})},
        {"Bytes", RegValue::ofBytes({0x00, 0x01, 0x7F, 0x80, 0xFF, 0x00})},
    };
    for (const auto& [name, value] : cases)
        ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Software\\Types", name, value), RegStatus::Ok) << name;
    win::regCloseStores();  // read back from the file, not from anything kept in memory
    for (const auto& [name, value] : cases) {
        const auto read = win::regGetValue(Hive::CurrentUser, "Software\\Types", name);
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_TRUE(sameValue(*read, value)) << name;
    }

    // Overwriting changes type and data together.
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Software\\Types", "Seven", RegValue::ofBytes({7})), RegStatus::Ok);
    const auto changed = win::regGetValue(Hive::CurrentUser, "Software\\Types", "Seven");
    ASSERT_TRUE(changed.has_value());
    EXPECT_TRUE(sameValue(*changed, RegValue::ofBytes({7})));
    // Still the 11 names written above: overwriting "Seven" replaced its entry and added none.
    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Software\\Types").size(), cases.size());
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    // This first write fixes the spelling of every key level and of "FontSize". The next two reach
    // the same key in other spellings.
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Software\\RUR\\rur.rorov", "FontSize", RegValue::ofText("10")), RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "SOFTWARE\\rur\\RUR.ROROV", "FONTSIZE", RegValue::ofText("12")), RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "software\\Rur\\Rur.Rorov", "language", RegValue::ofNumber(7)), RegStatus::Ok);

    EXPECT_EQ(win::regSubKeys(Hive::LocalMachine, ""), std::vector<std::string>{"Software"});
    EXPECT_EQ(win::regSubKeys(Hive::LocalMachine, "software"), std::vector<std::string>{"RUR"});
    EXPECT_EQ(win::regSubKeys(Hive::LocalMachine, "SOFTWARE\\rur"), std::vector<std::string>{"rur.rorov"});
    // Values enumerate in the order they were first written.
    EXPECT_EQ(win::regValueNames(Hive::LocalMachine, "Software\\RUR\\rur.rorov"), (std::vector<std::string>{"FontSize", "language"}));
    const auto font = win::regGetValue(Hive::LocalMachine, "software\\rur\\rur.rorov", "fontsize");
    ASSERT_TRUE(font.has_value());
    // The write to "FONTSIZE" went to the same value, so its "12" replaced the "10" while the name
    // stayed as first written.
    EXPECT_EQ(font->text, "12");
    EXPECT_EQ(win::regDeleteValue(Hive::LocalMachine, "SOFTWARE\\RUR\\RUR.ROROV", "LANGUAGE"), RegStatus::Ok);
    EXPECT_EQ(win::regValueNames(Hive::LocalMachine, "Software\\RUR\\rur.rorov"), std::vector<std::string>{"FontSize"});
}

TEST_F(Registry, LettersBeyondAsciiCompareWithoutCase)
{
    struct Case {
        const char* written;
        const char* asked;
        bool same;
    };
    // Letters are matched one to one, so "ß" does not equal "SS", and accents count. Bytes that
    // are not valid UTF-8 are kept apart as they are (0xFF is not 0xFE), while an ASCII letter
    // next to them still folds.
    const Case cases[] = {
        {"Müller", "MÜLLER", true},      {"Ärger", "äRGER", true},    {"Łódź", "ŁÓDŹ", true},
        {"Ключ", "КЛЮЧ", true},          {"ёлка", "ЁЛКА", true},      {"Σοφία", "ΣΟΦΊΑ", true},
        {"Straße", "STRASSE", false},    {"a", "ä", false},           {"Müller", "Muller", false},
        {"\xC3", "\xC3", true},          {"\xFFx", "\xFFX", true},    {"\xFF", "\xFE", false},
    };
    for (const Case& c : cases) {
        // The same spelling serves as key name and value name, so each case checks key lookup,
        // value lookup and regFoldName, and all three must agree.
        const std::string key = std::string("Fold\\") + c.written;
        ASSERT_EQ(win::regSetValue(Hive::CurrentUser, key, c.written, RegValue::ofText("x")), RegStatus::Ok) << c.written;
        EXPECT_EQ(win::regKeyExists(Hive::CurrentUser, std::string("Fold\\") + c.asked), c.same) << c.written << " / " << c.asked;
        EXPECT_EQ(win::regGetValue(Hive::CurrentUser, key, c.asked).has_value(), c.same) << c.written << " / " << c.asked;
        EXPECT_EQ(win::regFoldName(c.written) == win::regFoldName(c.asked), c.same) << c.written << " / " << c.asked;
        // Removed after each case, so that a key from one case cannot answer the question of a
        // later one.
        ASSERT_EQ(win::regDeleteKey(Hive::CurrentUser, key), RegStatus::Ok) << c.written;
    }
}

TEST_F(Registry, SubKeysEnumerateSortedAndDeleteWithTheirWholeTree)
{
    const Hive h = Hive::CurrentUser;
    // Creating a deep key makes the levels above it as well: "Tree\\A" and "Tree\\A\\A1" are not
    // created by themselves here.
    for (const char* key : {"Tree\\c", "Tree\\B", "Tree\\A\\A1\\A1x", "Tree\\A\\A2"})
        ASSERT_EQ(win::regCreateKey(h, key), RegStatus::Ok) << key;
    for (const char* key : {"Tree\\A", "Tree\\A\\A1", "Tree\\A\\A1\\A1x", "Tree\\B"})
        ASSERT_EQ(win::regSetValue(h, key, "Level", RegValue::ofText(key)), RegStatus::Ok) << key;
    // The same path in the other hive, to show further down that deleting in one hive leaves the
    // other alone.
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Tree\\A\\A1", "Other hive", RegValue::ofNumber(1)), RegStatus::Ok);

    // Made in the order c, B, A but listed sorted, unlike value names, which keep the order of
    // their first writing.
    EXPECT_EQ(win::regSubKeys(h, "Tree"), (std::vector<std::string>{"A", "B", "c"}));
    EXPECT_EQ(win::regSubKeys(h, "Tree\\A"), (std::vector<std::string>{"A1", "A2"}));

    // Given in another case than at creation; it must still find "Tree\\A" and take A1, A1x and A2
    // along with it.
    ASSERT_EQ(win::regDeleteKey(h, "tree\\a"), RegStatus::Ok);
    for (const char* gone : {"Tree\\A", "Tree\\A\\A1", "Tree\\A\\A1\\A1x", "Tree\\A\\A2"})
        EXPECT_FALSE(win::regKeyExists(h, gone)) << gone;
    EXPECT_EQ(win::regSubKeys(h, "Tree"), (std::vector<std::string>{"B", "c"}));
    const auto sibling = win::regGetValue(h, "Tree\\B", "Level");
    ASSERT_TRUE(sibling.has_value());
    EXPECT_EQ(sibling->text, "Tree\\B");
    EXPECT_TRUE(win::regKeyExists(Hive::LocalMachine, "Tree\\A\\A1"));

    // A key made again under the old name starts empty: nothing of the old tree survives.
    ASSERT_EQ(win::regCreateKey(h, "Tree\\A\\A1"), RegStatus::Ok);
    EXPECT_TRUE(win::regValueNames(h, "Tree\\A").empty());
    EXPECT_TRUE(win::regValueNames(h, "Tree\\A\\A1").empty());
    EXPECT_TRUE(win::regSubKeys(h, "Tree\\A\\A1").empty());
}

TEST_F(Registry, MissingKeysAndValuesAreReportedAndChangeNothing)
{
    const Hive h = Hive::CurrentUser;
    ASSERT_EQ(win::regSetValue(h, "Present", "Value", RegValue::ofNumber(1)), RegStatus::Ok);
    RegValue out;

    // A missing key and a missing value in an existing key give the same status, so a caller
    // cannot tell the two apart from it.
    EXPECT_EQ(win::regQueryValue(h, "Absent", "Value", out), RegStatus::NotFound);
    EXPECT_EQ(win::regQueryValue(h, "Present", "Absent", out), RegStatus::NotFound);
    EXPECT_FALSE(win::regLastError().empty());
    EXPECT_FALSE(win::regGetValue(h, "Present\\Absent", "Value").has_value());
    EXPECT_EQ(win::regDeleteValue(h, "Absent", "Value"), RegStatus::NotFound);
    EXPECT_EQ(win::regDeleteValue(h, "Present", "Absent"), RegStatus::NotFound);
    EXPECT_EQ(win::regDeleteKey(h, "Absent\\Deeper"), RegStatus::NotFound);
    EXPECT_FALSE(win::regKeyExists(h, "Absent"));
    // An absent key gives an empty list, just as a key without children does. regKeyExists() is
    // what tells them apart.
    EXPECT_TRUE(win::regSubKeys(h, "Absent").empty());
    EXPECT_TRUE(win::regValueNames(h, "Absent").empty());
    // Shows that none of the failed calls above created "Absent" on the way.
    EXPECT_EQ(win::regSubKeys(h, ""), std::vector<std::string>{"Present"});

    // The root always exists and cannot be deleted.
    for (const char* root : {"", "\\", "\\\\"}) {
        // A path made of nothing but separators has no levels left and so names the root, like the
        // empty path.
        EXPECT_TRUE(win::regKeyExists(h, root)) << root;
        EXPECT_EQ(win::regDeleteKey(h, root), RegStatus::AccessDenied) << root;
    }
    // The refused deletions of the root must not have emptied it either.
    EXPECT_TRUE(win::regGetValue(h, "Present", "Value").has_value());
    EXPECT_EQ(win::regQueryValue(h, "Present", "value", out), RegStatus::Ok);
    // A successful call leaves the last error empty, so text from an earlier failure cannot be
    // taken for a new one.
    EXPECT_TRUE(win::regLastError().empty());
}

TEST_F(Registry, EmptyLevelsOfAPathAreIgnored)
{
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "A\\B", "V", RegValue::ofNumber(3)), RegStatus::Ok);
    // Leading, trailing and doubled separators all lead to A\\B, and the last path combines them
    // with lower-case names.
    for (const char* path : {"A\\B", "\\A\\B", "A\\B\\", "A\\\\B", "\\\\a\\\\b\\\\"}) {
        EXPECT_TRUE(win::regKeyExists(Hive::CurrentUser, path)) << path;
        EXPECT_TRUE(win::regGetValue(Hive::CurrentUser, path, "v").has_value()) << path;
    }
    EXPECT_EQ(win::regSubKeys(Hive::CurrentUser, "A"), std::vector<std::string>{"B"});
}

TEST_F(Registry, OverlongNamesAreRefusedWithoutWriting)
{
    const std::string longest(255, 'k');
    EXPECT_EQ(win::regCreateKey(Hive::CurrentUser, "Names\\" + longest), RegStatus::Ok);
    // One character over the limit of 255. "Fresh" would be a new parent on the way, and the check
    // below makes sure that the refusal did not leave it behind.
    EXPECT_EQ(win::regCreateKey(Hive::CurrentUser, "Names\\Fresh\\" + longest + "k"), RegStatus::Failed);
    EXPECT_FALSE(win::regLastError().empty());
    EXPECT_FALSE(win::regKeyExists(Hive::CurrentUser, "Names\\Fresh"));
    // Characters count, not bytes: 255 two-byte letters are still a valid name.
    std::string umlauts;
    for (int i = 0; i < 255; ++i)
        umlauts += "ä";
    EXPECT_EQ(win::regCreateKey(Hive::CurrentUser, "Names\\" + umlauts), RegStatus::Ok);

    EXPECT_EQ(win::regSetValue(Hive::CurrentUser, "Names", std::string(16383, 'v'), RegValue::ofNumber(1)), RegStatus::Ok);
    // Value names have a limit of their own: 16383 characters pass and 16384 are refused. The
    // count of one below shows that nothing was stored for the refused name.
    EXPECT_EQ(win::regSetValue(Hive::CurrentUser, "Names", std::string(16384, 'v'), RegValue::ofNumber(1)), RegStatus::Failed);
    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Names").size(), 1u);
}

TEST_F(Registry, SeveralValuesAreWrittenTogetherOrNotAtAll)
{
    // "Text" and "TEXT" are one name. Within a batch the later entry wins, yet the value keeps the
    // spelling and the place of the first.
    ASSERT_EQ(win::regSetValues(Hive::CurrentUser, "Batch\\Key",
                                {{"Text", RegValue::ofText("one")}, {"Number", RegValue::ofNumber(2)},
                                 {"TEXT", RegValue::ofText("replaced")}}),
              RegStatus::Ok);
    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Batch\\Key"), (std::vector<std::string>{"Text", "Number"}));
    EXPECT_EQ(win::regGetValue(Hive::CurrentUser, "Batch\\Key", "text")->text, "replaced");
    EXPECT_EQ(win::regGetValue(Hive::CurrentUser, "Batch\\Key", "Number")->number, 2u);

    // A value that cannot be written (an overlong name, a value of no known type) leaves every
    // value and the key as they were, also a missing key missing.
    RegValue unknown;
    // 99 matches none of the types, so the store has no way to write this value.
    unknown.type = static_cast<win::RegType>(99);
    for (const RegValue& bad : {RegValue::ofNumber(1), unknown}) {
        // Each round has a single reason to fail: first an overlong name with a good value, then a
        // good name with the unknown type.
        const std::string badName = bad.type == unknown.type ? "Fine" : std::string(16384, 'v');
        // The valid entry stands before the bad one, so a store that wrote entries one after
        // another without undoing them would leave "changed" behind.
        EXPECT_EQ(win::regSetValues(Hive::CurrentUser, "Batch\\Key",
                                    {{"Text", RegValue::ofText("changed")}, {badName, bad}}),
                  RegStatus::Failed);
        EXPECT_FALSE(win::regLastError().empty());
        EXPECT_EQ(win::regGetValue(Hive::CurrentUser, "Batch\\Key", "Text")->text, "replaced");
        EXPECT_EQ(win::regSetValues(Hive::CurrentUser, "Batch\\Fresh", {{badName, bad}}), RegStatus::Failed);
        EXPECT_FALSE(win::regKeyExists(Hive::CurrentUser, "Batch\\Fresh"));
    }
}

TEST_F(Registry, EachHiveIsOneRollbackJournalFileInItsRegistryDirectory)
{
    // None of these folders exists yet; the first write has to make the whole chain for each hive.
    const std::string nested = dir_ + "/not/yet/made";
    setenv("RUR_REGISTRY_DIR", nested.c_str(), 1);
    setenv("RUR_PROGRAM_DIR", (nested + "/program").c_str(), 1);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Machine", "Where", RegValue::ofText("HKLM")), RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "User", "Where", RegValue::ofText("HKCU")), RegStatus::Ok);
    EXPECT_FALSE(win::regKeyExists(Hive::LocalMachine, "User"));
    EXPECT_FALSE(win::regKeyExists(Hive::CurrentUser, "Machine"));
    // Closes the module's own connections, so that the files are examined in the state they are
    // left in on disk.
    win::regCloseStores();

    for (const std::string& path : {nested + "/program/Registry/HKLM.db", nested + "/HKCU.db"}) {
        ASSERT_TRUE(fs::exists(path)) << path;
        // SQLite keeps a "-wal" file next to the database in write-ahead mode, so its absence fits
        // the rollback journal checked below.
        EXPECT_FALSE(fs::exists(path + "-wal")) << path;
        sqlite3* db = nullptr;
        // Opened read-only, so that the inspection can neither create a missing file nor change
        // one.
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // "delete" is the mode in which SQLite removes the journal file at each commit. An intact
        // database answers integrity_check with a single row, "ok".
        for (const auto& [pragma, expected] : {std::pair{"PRAGMA journal_mode", "delete"}, std::pair{"PRAGMA integrity_check", "ok"}}) {
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), expected) << path << " " << pragma;
            // sqlite3_close() refuses to close a connection that still has open statements, and
            // the text read above is valid only until this call.
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
    }
}

TEST_F(Registry, FollowsTheRegistryDirectoryWhenItChanges)
{
    const std::string other = dir_ + "/other";
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Key", "First", RegValue::ofNumber(1)), RegStatus::Ok);
    setenv("RUR_REGISTRY_DIR", other.c_str(), 1);
    // No regCloseStores() comes before this: the changed variable alone must lead the next call to
    // the other store.
    EXPECT_FALSE(win::regGetValue(Hive::CurrentUser, "Key", "First").has_value());
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Key", "Second", RegValue::ofNumber(2)), RegStatus::Ok);
    setenv("RUR_REGISTRY_DIR", dir_.c_str(), 1);
    // Back in the first folder, the value written in between must not show up, and the old one
    // must still be there.
    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Key"), std::vector<std::string>{"First"});
    setenv("RUR_REGISTRY_DIR", other.c_str(), 1);
    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Key"), std::vector<std::string>{"Second"});
}

// The machine hive belongs to the installation: every account that runs one program folder
// sees its values, while each account keeps a user hive of its own.
TEST_F(Registry, TheMachineHiveIsTheInstallationsAndTheUserHiveTheAccounts)
{
    const std::string installation = dir_ + "/shared-install";
    const std::string first = dir_ + "/first-account";
    const std::string second = dir_ + "/second-account";
    setenv("RUR_PROGRAM_DIR", installation.c_str(), 1);
    setenv("RUR_REGISTRY_DIR", first.c_str(), 1);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Software\\RUR", "SyncClientId", RegValue::ofNumber(2)), RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Software\\RUR", "Language", RegValue::ofNumber(7)), RegStatus::Ok);

    // Only the account's folder changes here. The program folder stays, so the machine value is
    // found while the user value is not.
    setenv("RUR_REGISTRY_DIR", second.c_str(), 1);
    const auto client = win::regGetValue(Hive::LocalMachine, "Software\\RUR", "SyncClientId");
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->number, 2u);
    EXPECT_FALSE(win::regGetValue(Hive::CurrentUser, "Software\\RUR", "Language").has_value());
    // The machine hive lies in "Registry" below the program folder, and neither account folder got
    // a copy.
    EXPECT_TRUE(fs::exists(installation + "/Registry/HKLM.db"));
    EXPECT_FALSE(fs::exists(first + "/HKLM.db"));
    EXPECT_FALSE(fs::exists(second + "/HKLM.db"));

    // Another program folder has a machine hive of its own, which starts without the value.
    setenv("RUR_PROGRAM_DIR", (dir_ + "/other-install").c_str(), 1);
    EXPECT_FALSE(win::regGetValue(Hive::LocalMachine, "Software\\RUR", "SyncClientId").has_value());
}

// The machine hive an earlier version kept in the account's registry folder is taken over by an
// installation that has none yet; one that has its own keeps it. The account's file stays.
TEST_F(Registry, AnInstallationWithoutAMachineHiveTakesOverTheAccountsOne)
{
    const std::string account = dir_ + "/account";
    fs::create_directories(account);
    {
        // The earlier layout: the machine hive in the account's folder.
        setenv("RUR_PROGRAM_DIR", dir_.c_str(), 1);
        // With dir_ as the program folder, the machine hive is written to
        // "<dir>/Registry/HKLM.db". Moving that file into the account's folder then gives a
        // genuine store in the old place.
        setenv("RUR_REGISTRY_DIR", (dir_ + "/Registry").c_str(), 1);
        ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Software\\RUR", "Server", RegValue::ofText("old")), RegStatus::Ok);
        // Closed before the move, so that no open connection is left behind on a file that changes
        // its place.
        win::regCloseStores();
        fs::rename(dir_ + "/Registry/HKLM.db", account + "/HKLM.db");
    }
    setenv("RUR_REGISTRY_DIR", account.c_str(), 1);
    const std::string own = dir_ + "/own-install";
    setenv("RUR_PROGRAM_DIR", own.c_str(), 1);
    // This installation ends up with "own" in a hive of its own, which a later start must not
    // replace with the account's "old".
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Software\\RUR", "Server", RegValue::ofText("own")), RegStatus::Ok);
    win::regCloseStores();

    // The first installation has no hive yet and must show the account's "old"; the second must
    // keep its "own". Reading alone is enough to trigger the take-over.
    for (const auto& [installation, expected] : {std::pair{dir_ + "/new-install", "old"}, std::pair{own, "own"}}) {
        setenv("RUR_PROGRAM_DIR", installation.c_str(), 1);
        const auto server = win::regGetValue(Hive::LocalMachine, "Software\\RUR", "Server");
        ASSERT_TRUE(server.has_value()) << installation;
        EXPECT_EQ(server->text, expected) << installation;
    }
    // The copy is the installation's own from then on.
    setenv("RUR_PROGRAM_DIR", (dir_ + "/new-install").c_str(), 1);
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Software\\RUR", "Server", RegValue::ofText("new")), RegStatus::Ok);
    win::regCloseStores();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_ + "/new-install/Registry"))
        left.push_back(entry.path().filename().string());
    // The take-over and the write after it must leave the hive and nothing else, neither a
    // temporary copy nor a journal.
    EXPECT_EQ(left, std::vector<std::string>{"HKLM.db"});
    setenv("RUR_PROGRAM_DIR", (dir_ + "/third-install").c_str(), 1);
    // A third installation still receives "old". So the account's file was copied, not moved, and
    // the write of "new" did not reach it.
    EXPECT_EQ(win::regGetValue(Hive::LocalMachine, "Software\\RUR", "Server")->text, "old");
}

TEST_F(Registry, AStoreThatCannotBeMadeIsNotWritableAndFailsCleanly)
{
    EXPECT_TRUE(win::regHiveWritable(Hive::LocalMachine));  // not made yet, but it can be
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Key", "V", RegValue::ofNumber(1)), RegStatus::Ok);
    EXPECT_TRUE(win::regHiveWritable(Hive::LocalMachine));

    // A folder below a plain file can never be made, whoever runs the test.
    const std::string file = dir_ + "/plain-file";
    std::ofstream(file) << "x";
    const std::string impossible = file + "/registry";
    setenv("RUR_PROGRAM_DIR", impossible.c_str(), 1);
    EXPECT_FALSE(win::regHiveWritable(Hive::LocalMachine));
    // Compared with Ok rather than with one failure status, because what matters is that the write
    // is refused with an error text.
    EXPECT_NE(win::regSetValue(Hive::LocalMachine, "Key", "V", RegValue::ofNumber(1)), RegStatus::Ok);
    EXPECT_FALSE(win::regLastError().empty());
    // Reads of a store that cannot be opened come back empty, as they would for a missing key.
    EXPECT_FALSE(win::regGetValue(Hive::LocalMachine, "Key", "V").has_value());
    EXPECT_TRUE(win::regSubKeys(Hive::LocalMachine, "").empty());
    EXPECT_NE(win::regCreateKey(Hive::LocalMachine, "Key"), RegStatus::Ok);
}

TEST_F(Registry, AHiveFileThatIsNoDatabaseIsReportedAndLeftAsItIs)
{
    const std::string garbage = "this is not a registry store, and it must stay as it is\n";
    // Put there before the first use of the hive, so the store meets a file that already exists
    // but is not SQLite's.
    std::ofstream(dir_ + "/HKCU.db", std::ios::binary) << garbage;
    EXPECT_EQ(win::regSetValue(Hive::CurrentUser, "Key", "V", RegValue::ofNumber(1)), RegStatus::Failed);
    EXPECT_FALSE(win::regLastError().empty());
    EXPECT_FALSE(win::regKeyExists(Hive::CurrentUser, "Key"));
    // Failed instead of NotFound: a deletion does tell an unreadable store from a missing key,
    // which regKeyExists() above cannot.
    EXPECT_EQ(win::regDeleteKey(Hive::CurrentUser, "Key"), RegStatus::Failed);
    std::ifstream in(dir_ + "/HKCU.db", std::ios::binary);
    // The bytes must be the same as before, so neither the failed writes nor the failed opening
    // may have replaced or emptied the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    // The other hive is a file of its own and works on.
    EXPECT_EQ(win::regSetValue(Hive::LocalMachine, "Key", "V", RegValue::ofNumber(1)), RegStatus::Ok);
}

TEST_F(Registry, AReadOnlyHiveIsReadButRefusesWrites)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file modes do not restrict root";
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Key", "V", RegValue::ofNumber(5)), RegStatus::Ok);
    // Permissions are checked when a file is opened. A connection left open would keep its right
    // to write.
    win::regCloseStores();
    fs::permissions(dir_ + "/HKCU.db", fs::perms::owner_read);
    // The folder loses its write permission too, because SQLite has to create the journal beside
    // the database in order to write.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_FALSE(win::regHiveWritable(Hive::CurrentUser));
    const auto v = win::regGetValue(Hive::CurrentUser, "Key", "V");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->number, 5u);
    // AccessDenied sets missing permission apart from other failures, which report Failed.
    EXPECT_EQ(win::regSetValue(Hive::CurrentUser, "Key", "V", RegValue::ofNumber(6)), RegStatus::AccessDenied);
    EXPECT_EQ(win::regGetValue(Hive::CurrentUser, "Key", "V")->number, 5u);
}

TEST_F(Registry, ThreadsOfOneProcessLoseNoWrites)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                // Thread number and counter make each name unique, so a lost write shows up as a
                // missing name and cannot hide behind an overwrite.
                const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                // Alternate hives so both connections are used side by side.
                const Hive hive = i % 2 ? Hive::LocalMachine : Hive::CurrentUser;
                EXPECT_EQ(win::regSetValue(hive, "Shared", name, RegValue::ofNumber(static_cast<std::uint32_t>(t * 1000 + i))), RegStatus::Ok);
                EXPECT_TRUE(win::regGetValue(hive, "Shared", name).has_value());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    const auto user = win::regValueNames(Hive::CurrentUser, "Shared");
    const auto machine = win::regValueNames(Hive::LocalMachine, "Shared");
    // 4 threads with 150 values each make 600. Even counters go to the user hive and odd ones to
    // the machine hive, 300 each.
    EXPECT_EQ(user.size() + machine.size(), static_cast<std::size_t>(kThreads * kEach));
    // A set drops duplicates, so equal sizes mean that no name was listed twice.
    EXPECT_EQ(std::set<std::string>(user.begin(), user.end()).size(), user.size());
}

TEST_F(Registry, TwoProcessesWritingOneKeyLoseNothing)
{
    constexpr int kEach = 1000;
    // Closed before forking, so that each writer opens a connection of its own instead of
    // inheriting one.
    win::regCloseStores();
    const auto writer = [](int process) {
        return [process] {
            for (int i = 0; i < kEach; ++i) {
                const std::string name = "p" + std::to_string(process) + "_" + std::to_string(i);
                // Process 1 writes the numbers 1000 to 1999 and process 2 writes 2000 to 2999, so
                // a value that ended up under the wrong name would be noticed. Any status other
                // than Ok ends the child with 1.
                if (win::regSetValue(Hive::CurrentUser, "Busy\\Key", name, RegValue::ofNumber(static_cast<std::uint32_t>(process * kEach + i))) != RegStatus::Ok)
                    return 1;
            }
            return 0;
        };
    };
    // Both writers are started before either is waited for, so that they compete for the same
    // file.
    const pid_t first = startChild(writer(1));
    const pid_t second = startChild(writer(2));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitChild(first), 0);
    EXPECT_EQ(waitChild(second), 0);

    EXPECT_EQ(win::regValueNames(Hive::CurrentUser, "Busy\\Key").size(), 2u * kEach);
    for (int process = 1; process <= 2; ++process) {
        for (int i = 0; i < kEach; ++i) {
            const std::string name = "p" + std::to_string(process) + "_" + std::to_string(i);
            const auto v = win::regGetValue(Hive::CurrentUser, "Busy\\Key", name);
            ASSERT_TRUE(v.has_value()) << name;
            ASSERT_EQ(v->number, static_cast<std::uint32_t>(process * kEach + i)) << name;
        }
    }
}

TEST_F(Registry, AWriterKilledMidWriteLeavesEveryCommittedValue)
{
    // Large values make each commit take long enough to be caught in the middle.
    const std::vector<unsigned char> payload(48 * 1024, 0xA5);
    // One delay per round, indexed by the round number, so this list needs at least kRounds
    // entries.
    const std::chrono::microseconds kKillDelays[] = {std::chrono::microseconds(0), std::chrono::microseconds(300),
                                                     std::chrono::microseconds(800), std::chrono::microseconds(1500)};
    constexpr int kRounds = 4;
    std::set<int> committed;
    for (int round = 0; round < kRounds; ++round) {
        // Closed before the fork, so that the writer opens the store itself; when it is killed, no
        // connection of the parent is involved.
        win::regCloseStores();
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = startChild([&] {
            close(pipeFds[0]);
            // Each round has a number range of its own: v0 onwards, then v100000 onwards, and so
            // on. The loop has no end condition; it stops through the kill or a failed call.
            for (int i = round * 100000;; ++i) {
                std::vector<unsigned char> data = payload;
                // The low byte of the number marks the data, so 300 is stored as 44 and the check
                // at the end can tell one value's content from another's.
                data[0] = static_cast<unsigned char>(i);
                if (win::regSetValue(Hive::LocalMachine, "Crash", "v" + std::to_string(i), RegValue::ofBytes(data)) != RegStatus::Ok)
                    return 1;
                // Reported only after the store answered Ok, so each number in the pipe stands for
                // a finished commit.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i)
                    return 2;
            }
        });
        ASSERT_GT(pid, 0);
        // The parent must give up its write end. Otherwise the loop that empties the pipe after
        // the kill would never see the end of the data.
        close(pipeFds[1]);
        int index = 0;
        int seen = 0;
        // Waits for 20, 35, 50 and 65 reports in the four rounds, so the kill meets stores of
        // different sizes. If the writer stops early, the read ends the loop.
        while (seen < 20 + round * 15 && read(pipeFds[0], &index, sizeof index) == sizeof index) {
            committed.insert(index);
            ++seen;
        }
        // The report of a commit arrives just before the next write starts; waiting a little
        // lets the kill land inside that write, while its journal is on disk.
        std::this_thread::sleep_for(kKillDelays[round]);
        kill(pid, SIGKILL);
        // Proves that the kill ended the writer. A positive number would mean that it had stopped
        // by itself with 1 or 2.
        EXPECT_EQ(waitChild(pid), -SIGKILL);
        // Reports sent between the last read and the kill are still in the pipe. They stand for
        // committed values too and must be counted.
        while (read(pipeFds[0], &index, sizeof index) == sizeof index)
            committed.insert(index);
        close(pipeFds[0]);
        ASSERT_GE(seen, 20) << "the writer stopped on its own in round " << round;
    }

    // Reopens the store after the last kill. Each reported value must be there in full length and
    // with its own marker byte.
    for (int i : committed) {
        const auto v = win::regGetValue(Hive::LocalMachine, "Crash", "v" + std::to_string(i));
        ASSERT_TRUE(v.has_value()) << i;
        ASSERT_EQ(v->bytes.size(), payload.size()) << i;
        EXPECT_EQ(v->bytes[0], static_cast<unsigned char>(i)) << i;
    }
    // A value whose commit was cut off may be there or not, but nothing else is.
    EXPECT_LE(win::regValueNames(Hive::LocalMachine, "Crash").size(), committed.size() + kRounds);
    // The store must still accept writes after the crash. Once this one is committed, no journal
    // file may be left over from an interrupted one.
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, "Crash", "after", RegValue::ofNumber(1)), RegStatus::Ok);
    EXPECT_FALSE(fs::exists(dir_ + "/install/Registry/HKLM.db-journal"));
}

TEST_F(Registry, AStoreHeldLockedWithoutProgressFailsWritesButStaysReadable)
{
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Held", "V", RegValue::ofNumber(1)), RegStatus::Ok);
    // Another connection takes the write lock and sits on it, as a hung program would.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir_ + "/HKCU.db").c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's reserved lock: other connections can still read but cannot
    // begin to write, which is just the state this test needs.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(win::regSetValue(Hive::CurrentUser, "Held", "V", RegValue::ofNumber(2)), RegStatus::Failed);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The write is expected to keep trying for around ten seconds before it gives up. The wide
    // upper limit allows for a slow machine but still rules out an endless wait.
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_LT(waited, std::chrono::seconds(30));
    EXPECT_NE(win::regLastError().find("locked"), std::string::npos) << win::regLastError();
    const auto during = win::regGetValue(Hive::CurrentUser, "Held", "V");
    ASSERT_TRUE(during.has_value());
    // The refused write must have left the old value, and reading must work while the lock is
    // still held.
    EXPECT_EQ(during->number, 1u);

    // Ends the transaction and with it the lock, after which the same write goes through without
    // reopening the store.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(win::regSetValue(Hive::CurrentUser, "Held", "V", RegValue::ofNumber(3)), RegStatus::Ok);
    EXPECT_EQ(win::regGetValue(Hive::CurrentUser, "Held", "V")->number, 3u);
}

TEST_F(Registry, AValueWrittenByOneProcessIsReadByAnother)
{
    // The parent keeps its connection open across fork(); the child must not use it.
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Exchange", "FromParent", RegValue::ofText("hello")), RegStatus::Ok);
    // Exit code 1 means that the parent's value was not read, 2 that the child's own write failed.
    const pid_t child = startChild([] {
        const auto v = win::regGetValue(Hive::CurrentUser, "Exchange", "FromParent");
        if (!v || v->text != "hello")
            return 1;
        return win::regSetValue(Hive::CurrentUser, "Exchange", "FromChild", RegValue::ofNumber(42)) == RegStatus::Ok ? 0 : 2;
    });
    ASSERT_EQ(waitChild(child), 0);
    // The parent goes on with the connection it had before the fork and must still see what the
    // other process wrote.
    const auto fromChild = win::regGetValue(Hive::CurrentUser, "Exchange", "FromChild");
    ASSERT_TRUE(fromChild.has_value());
    EXPECT_EQ(fromChild->number, 42u);

    // A later change by the parent reaches a second child as well.
    ASSERT_EQ(win::regSetValue(Hive::CurrentUser, "Exchange", "FromParent", RegValue::ofText("changed")), RegStatus::Ok);
    const pid_t second = startChild([] {
        const auto v = win::regGetValue(Hive::CurrentUser, "Exchange", "FromParent");
        return v && v->text == "changed" ? 0 : 1;
    });
    EXPECT_EQ(waitChild(second), 0);
}

TEST_F(Registry, RegistryKeyReadsAndWritesOneKey)
{
    const win::RegistryKey product(Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    const win::RegistryKey users = product.subKey("Users");
    // subKey() joins the two paths with a single separator. Below the root, whose path is empty,
    // it adds none, so the next result is "Top" and not "\\Top".
    EXPECT_EQ(users.path(), "Software\\RUR\\rur.rorov\\Users");
    EXPECT_EQ(win::RegistryKey(Hive::CurrentUser, "").subKey("Top").path(), "Top");
    // Building the objects writes nothing; the key comes into being with the first value set
    // below.
    EXPECT_FALSE(product.exists());

    ASSERT_EQ(product.setNumber("Language", 7), RegStatus::Ok);
    ASSERT_EQ(product.setText("UseGlobalSettings", "0"), RegStatus::Ok);
    ASSERT_EQ(product.setBytes("Password", {1, 2, 3}), RegStatus::Ok);
    ASSERT_EQ(users.create(), RegStatus::Ok);
    EXPECT_TRUE(product.exists());

    EXPECT_EQ(product.number("Language"), std::optional<std::uint32_t>(7));
    EXPECT_EQ(product.text("UseGlobalSettings"), std::optional<std::string>("0"));
    // Typed getters refuse a value of another type rather than guess a conversion.
    EXPECT_FALSE(product.text("Language").has_value());
    EXPECT_FALSE(product.number("UseGlobalSettings").has_value());
    EXPECT_FALSE(product.number("Missing").has_value());
    ASSERT_TRUE(product.value("Password").has_value());
    EXPECT_EQ(product.value("Password")->bytes, (std::vector<unsigned char>{1, 2, 3}));
    // In the order of first writing; the "Users" key is a child, not a value, and so is missing
    // here.
    EXPECT_EQ(product.valueNames(), (std::vector<std::string>{"Language", "UseGlobalSettings", "Password"}));
    EXPECT_EQ(product.subKeyNames(), std::vector<std::string>{"Users"});

    // Deleted in another spelling than it was written in, so the second call, with the original
    // spelling, finds nothing more.
    EXPECT_EQ(product.deleteValue("password"), RegStatus::Ok);
    EXPECT_EQ(product.deleteValue("Password"), RegStatus::NotFound);
    // Language and UseGlobalSettings remain. Read through the plain function and in lower case,
    // this also shows that both interfaces work on the same key.
    EXPECT_EQ(win::regValueNames(Hive::LocalMachine, "software\\rur\\rur.rorov").size(), 2u);
}

}  // namespace
