// Tests of the program rur.wabsync as the main program and a user see it: started with and
// without arguments in a temporary program folder, steered through the shared block, and what it
// leaves in the address-book folder as real address-book tools read it (khard, python3-vobject).
#include "platform/win/named_objects.h"
#include "platform/win/process.h"
#include "wabsync/protocol/shared_objects.h"
#include "wabsync/vcard/vcard_folder.h"

#include "wabsync/engine/tests/wab_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace wabsync;

// The macro has to be a string literal ending in a separator, since the program's name is joined
// straight onto it.
const std::string kProgram = RUR_PROGRAM_DIR_BUILT "rur.wabsync";
// Applies to each single wait, not to a whole test.
constexpr std::uint32_t kRunLimitMs = 120000;

// Two states are equal only when bytes and write time both match, so a file rewritten with the
// same content counts as changed.
struct FileState {
    std::string content;
    fs::file_time_type written;
    bool operator==(const FileState&) const = default;
};

class WabProgram : public wabtest::WabFixture {
protected:
    void SetUp() override
    {
        WabFixture::SetUp();
        fs::create_directories(dir_.sub("program") + "logs");
    }

    // Runs "rur.wabsync /runonce /u:<user>" to its end; its exit code.
    int runOnce(const std::string& user)
    {
        win::Process process;
        std::string error;
        // Failures are added without leaving the function, as the fatal assertions need a void
        // one; the -1 then stops the caller at its own check for 0.
        if (!process.start(kProgram, {"/runonce", "/u:" + user}, {}, &error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        if (!process.wait(kRunLimitMs)) {
            // Ends a hung program so that it does not outlive the test and keep its shared objects
            // open.
            process.terminate(9);
            ADD_FAILURE() << "rur.wabsync did not end";
            return -1;
        }
        return process.exitCode().value_or(-1);
    }

    // The folder's files by bare name. The folder must exist, as the iterator throws otherwise, so
    // call this only after a run has made it.
    std::map<std::string, FileState> files() const
    {
        std::map<std::string, FileState> out;
        for (const auto& f : fs::directory_iterator(folder_)) {
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out[f.path().filename().string()] = {text.str(), fs::last_write_time(f.path())};
        }
        return out;
    }

    std::string tool(const std::string& program, const std::vector<std::string>& args)
    {
        // A failed tool is reported but its output is still returned, so the caller's comparison
        // shows what came out instead.
        const win::RunResult result = win::runAndCollectOutput(program, args, 60000);
        EXPECT_TRUE(result.finished && result.exitCode == 0) << program << ": " << result.error << result.output;
        return result.output;
    }

    std::string khard(const std::vector<std::string>& args)
    {
        const std::string config = dir_.path() + "khard.conf";
        // The unnamed stream closes at the end of the statement, so the configuration is complete
        // on disk before khard reads it.
        std::ofstream(config) << "[addressbooks]\n[[rur]]\npath = " << folder_
                              << "\n\n[general]\ndefault_action = list\neditor = /bin/true\nmerge_editor = /bin/true\n"
                                 "\n[contact table]\ndisplay = last_name\n";
        std::vector<std::string> all{"-c", config};
        all.insert(all.end(), args.begin(), args.end());
        return tool("/usr/bin/khard", all);
    }
};

TEST_F(WabProgram, WithoutArgumentsItWaitsUntilTerminated)
{
    // The test takes the main program's part and opens the block and events before the start, so
    // it can see the first status change.
    SharedBlockAccess block;
    win::NamedEvent command, status;
    ASSERT_TRUE(block.open());
    ASSERT_TRUE(openSignalEvent(command, kCommandEventName));
    ASSERT_TRUE(openSignalEvent(status, kStatusEventName));
    win::Process process;
    ASSERT_TRUE(process.start(kProgram, {}));
    // The first status it publishes is idle.
    while (block.read().status() != 1)
        ASSERT_EQ(status.wait(kRunLimitMs), win::WaitResult::Signaled);
    EXPECT_TRUE(win::namedEventExists(std::string(kRunningEventName)));
    EXPECT_FALSE(process.hasEnded());
    ASSERT_TRUE(block.writeCommand(WabSyncCommand::Terminate, std::nullopt));
    command.set();
    ASSERT_TRUE(process.wait(kRunLimitMs));
    EXPECT_EQ(process.exitCode(), 0);
    // The same check was true while the program ran, so this shows that the event went away with
    // the process.
    EXPECT_FALSE(win::namedEventExists(std::string(kRunningEventName)));
    EXPECT_FALSE(fs::exists(folder_)) << "no run, no folder";
}

TEST_F(WabProgram, WithoutItsSharedObjectsItEndsWithMinusOne)
{
    // An ordinary file stands where the runtime folder should be, so nothing can be created
    // beneath it and opening the shared objects fails.
    const std::string blocked = dir_.path() + "not-a-folder";
    std::ofstream(blocked) << "x";
    // Copied into a string because the setenv below may invalidate the pointer. The variable must
    // be set at this point, since a string cannot be built from null.
    const std::string runtime = std::getenv("RUR_RUNTIME_DIR");
    setenv("RUR_RUNTIME_DIR", blocked.c_str(), 1);
    win::Process process;
    const bool started = process.start(kProgram, {"/u:anna"});
    // Put back before the first assertion, which could leave the test early with the blocked
    // folder still set; the child already has its environment.
    setenv("RUR_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_TRUE(started);
    ASSERT_TRUE(process.wait(kRunLimitMs));
    EXPECT_EQ(process.exitCode(), 255) << "-1 arrives as 255";
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(WabProgram, MirrorsTheReadablePersonsForRealAddressBookTools)
{
    addOffice(50, 2, 10);  // persons 1000-1099 readable by anna, 1100-1109 not
    ASSERT_EQ(runOnce("anna"), 0);

    VCardFolder book(folder_);
    ASSERT_TRUE(book.load(nullptr));
    EXPECT_TRUE(book.problems().empty());
    std::map<std::string, std::uint32_t> personOf;
    std::set<std::string> expectedMails;
    std::map<std::string, std::set<std::uint32_t>> groups;
    // A pass of its own over the persons: a group may come before its members, and the next pass
    // looks every member up.
    for (const Entry* e : book.entries()) {
        if (e->kind == EntryKind::MailUser)
            personOf[e->entryId] = personIdOfKeyword(e->text(PropTag::PR_KEYWORD));
    }
    for (const Entry* e : book.entries()) {
        if (e->kind != EntryKind::Group)
            continue;
        // The group's kind is the comment's first word; without a blank, find gives npos and the
        // whole comment is taken.
        const std::string& comment = e->text(PropTag::PR_COMMENT);
        auto& members = groups[comment.substr(0, comment.find(' '))];
        // at() throws for a member that is no loaded person, so a dangling reference fails the
        // test.
        for (const std::string& m : e->members)
            members.insert(personOf.at(m));
    }
    std::set<std::uint32_t> persons;
    for (const auto& [id, person] : personOf)
        persons.insert(person);
    std::set<std::uint32_t> readable;
    for (std::uint32_t p = 1000; p < 1100; ++p) {
        readable.insert(p);
        expectedMails.insert("p" + std::to_string(p) + "@firma.example");
    }
    EXPECT_EQ(persons, readable);
    // 100 persons and 4 groups, one file each.
    EXPECT_EQ(files().size(), 104u);
    // Address a holds persons 998 + 2a and 999 + 2a.
    const auto flagged = [](int every) {
        // The persons at every n-th address: for 7 the addresses are 7, 14 up to 49, which gives
        // 14 persons, the first two being 1012 and 1013.
        std::set<std::uint32_t> out;
        for (int a = every; a <= 50; a += every) {
            out.insert(static_cast<std::uint32_t>(998 + 2 * a));
            out.insert(static_cast<std::uint32_t>(999 + 2 * a));
        }
        return out;
    };
    // Checked before the lookups below, because operator[] would quietly add a missing group as an
    // empty one.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups["statusnew"], flagged(2));
    EXPECT_EQ(groups["statusmailing"], flagged(3));
    EXPECT_EQ(groups["statusmailingonce"], flagged(5));
    EXPECT_EQ(groups["statusactive"], flagged(7));
    // Read from the product key itself, not from a subkey of the user.
    EXPECT_TRUE(win::RegistryKey(win::Hive::LocalMachine, kProductKey).text(kLastUploadValue).has_value());

    // khard lists the same names and mail addresses.
    std::set<std::string> khardMails;
    std::set<std::string> khardNames;
    std::istringstream mails(khard({"email", "--parsable"}));
    for (std::string line; std::getline(mails, line);) {
        // Address and name are separated by tabs, so a line without one is no contact.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        khardMails.insert(line.substr(0, tab));
        // Without a second tab this is npos, and the resulting huge length makes substr take the
        // name up to the line's end.
        const std::size_t second = line.find('\t', tab + 1);
        khardNames.insert(line.substr(tab + 1, second - tab - 1));
    }
    EXPECT_EQ(khardMails, expectedMails);
    std::set<std::string> names;
    // The umlauts show that the names pass through the database, the files and khard with their
    // encoding intact.
    for (std::uint32_t p = 1000; p < 1100; ++p)
        names.insert("Müller" + std::to_string(p) + ", Jürgen");
    EXPECT_EQ(khardNames, names);

    // python3-vobject parses every file, and each has a formatted name.
    const std::string parsed = tool("/usr/bin/python3",
                                    {"-c",
                                     "import sys, os, vobject\n"
                                     "n = 0\n"
                                     "for f in sorted(os.listdir(sys.argv[1])):\n"
                                     "    card = vobject.readOne(open(os.path.join(sys.argv[1], f), encoding='utf-8').read())\n"
                                     "    assert card.fn.value, f\n"
                                     "    n += 1\n"
                                     "print(n)\n",
                                     folder_});
    // A card that does not parse or has no name ends the script with an error, which tool()
    // reports.
    EXPECT_EQ(parsed, "104\n");
}

TEST_F(WabProgram, RerunRewritesOnlyTheChangedPersonAndDeleteAllKeepsForeignEntries)
{
    // Persons 1000 to 1009, all readable, so 1004 below is among them.
    addOffice(5, 2, 0);
    ASSERT_EQ(runOnce("anna"), 0);
    // It carries a keyword property like the program's own entries, yet must be treated as
    // foreign.
    const std::string foreign = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:by-hand\r\nFN:Von Hand\r\n"
                                "EMAIL:hand@example.org\r\nX-RUR-KEYWORD:X1\r\nEND:VCARD\r\n";
    std::ofstream(folder_ + "/by-hand.vcf", std::ios::binary) << foreign;
    // Taken after the foreign file is written, so that file is part of the comparison.
    const std::map<std::string, FileState> before = files();

    run("UPDATE PERSON SET EMAIL = 'neu@firma.example' WHERE PERSONID = 1004");
    ASSERT_EQ(runOnce("anna"), 0);
    const std::map<std::string, FileState> after = files();
    // Equal counts, together with at() throwing for an unknown name, show that no file was added,
    // removed or renamed.
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> changed;
    for (const auto& [name, state] : after) {
        if (!(before.at(name) == state))
            changed.push_back(name);
    }
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_NE(after.at(changed.front()).content.find("EMAIL:neu@firma.example"), std::string::npos);
    EXPECT_EQ(after.at("by-hand.vcf").content, foreign);

    ASSERT_EQ(runOnce("DeleteAll"), 0);
    const std::map<std::string, FileState> left = files();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->first, "by-hand.vcf");
    // The write time is compared too, so neither the second run nor the removal may have rewritten
    // the file.
    EXPECT_EQ(left.begin()->second, before.at("by-hand.vcf"));
}

}  // namespace
