// The vCard folder: creating, rewriting only the changed file, deleting only the program's own
// entries, leaving a foreign or unreadable file untouched, and every written file accepted by
// an independent vCard parser (python3-vobject).
#include "wabsync/vcard/vcard_folder.h"

#include "platform/win/files.h"
#include "tests/support/ended_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <vector>
#include <sys/stat.h>

namespace {

using wabsync::Entry;
using wabsync::EntryKind;
using wabsync::PropTag;
using wabsync::VCardFolder;

// A whole card with LF line ends and version 3.0. Its keyword "P" has no digits, so its person id
// is 0 and the card counts as foreign even though it has the program's property.
const std::string kForeign =
    "BEGIN:VCARD\nVERSION:3.0\nUID:foreign-1\nFN:Fremd\\, Frieda\nN:Fremd;Frieda;;;\n"
    "X-RUR-KEYWORD:P\nEMAIL;TYPE=INTERNET:frieda@example.org\nEND:VCARD\n";
// Without an END line the card can't be read, and without a keyword line it can't be claimed as a
// damaged card of the program either.
const std::string kBroken = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Kaputt\r\n";

// Ids a test can predict, so file names are known.
std::function<std::string()> countingIds()
{
    // The counter sits behind a shared pointer because std::function copies its target; copies of
    // the generator then go on counting together. The first id is "entry-1", and each call uses up
    // a number even when the entry is refused afterwards.
    auto next = std::make_shared<int>(0);
    return [next] { return "entry-" + std::to_string(++*next); };
}

// The entry has no id yet, since create() gives it one. The display name is always joined with ",
// ", so empty names give ", " and not an empty text.
Entry person(std::uint32_t id, const std::string& surname, const std::string& given, const std::string& mail)
{
    Entry entry;
    entry.setText(PropTag::PR_KEYWORD, "P" + std::to_string(id));
    entry.setText(PropTag::PR_SURNAME, surname);
    entry.setText(PropTag::PR_GIVEN_NAME, given);
    entry.setText(PropTag::PR_DISPLAY_NAME, surname + ", " + given);
    entry.setText(PropTag::PR_EMAIL_ADDRESS, mail);
    return entry;
}

void writeFile(const std::string& path, const std::string& text)
{
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // the caller goes on. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

// Every file of the folder: its content and inode, to tell which were rewritten.
std::map<std::string, std::pair<std::string, ino_t>> snapshot(const std::string& folder)
{
    std::map<std::string, std::pair<std::string, ino_t>> files;
    for (const std::string& name : win::listMatchingFiles(folder, "*")) {
        struct stat info {};
        ::stat((folder + "/" + name).c_str(), &info);
        // A file replaced by a new one gets another inode, so even a rewrite with the same content
        // shows up when the pairs are compared.
        files[name] = {win::readWholeFile(folder + "/" + name).value_or(""), info.st_ino};
    }
    return files;
}

struct VCardFolderTest : ::testing::Test {
    testsupport::TempDir temp;
    // This must stay below temp: members are initialised in the order of their declaration, and
    // the path is taken from it.
    std::string folder = temp.path() + "book";

    void SetUp() override
    {
        ASSERT_TRUE(win::createDirectories(folder));
        writeFile(folder + "/foreign.vcf", kForeign);
        writeFile(folder + "/broken.vcf", kBroken);
        writeFile(folder + "/notes.txt", "not a card");
    }
};

// Follows a folder through its whole life: two books in turn create, reread, change and delete
// entries, while a foreign card, an unreadable one and a text file lie beside them and must come
// through untouched.
TEST_F(VCardFolderTest, CreatesRewritesAndDeletesOnlyItsOwnEntries)
{
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    // Of the three files only the foreign card becomes an entry. The broken one is reported as a
    // problem, and notes.txt appears in neither list.
    ASSERT_EQ(book.entries().size(), 1u);
    ASSERT_EQ(book.problems().size(), 1u);
    EXPECT_NE(book.problems()[0].find("broken.vcf"), std::string::npos);
    EXPECT_NE(book.problems()[0].find("has no END"), std::string::npos);

    Entry anna = person(1, "Müller", "Anna", "anna@example.org");
    // The semicolon separates the parts of a vCard name, so this surname comes back whole only if
    // it is escaped on writing and unescaped on reading.
    Entry bert = person(2, "Schmidt; Sohn", "Bert", "bert@example.org");
    ASSERT_TRUE(book.create(anna, &error)) << error;
    ASSERT_TRUE(book.create(bert, &error)) << error;
    EXPECT_EQ(anna.entryId, "entry-1");
    Entry group;
    group.kind = EntryKind::Group;
    group.setText(PropTag::PR_DISPLAY_NAME, "Neue Adresse");
    // A group is the program's own by the beginning of its comment, here "statusnew"; the text
    // after it doesn't matter.
    group.setText(PropTag::PR_COMMENT, "statusnew *** do not change *** nicht aendern ***");
    ASSERT_TRUE(book.create(group, &error)) << error;
    ASSERT_TRUE(book.setMembers(group.entryId, {anna.entryId, bert.entryId}, &error)) << error;

    Entry stranger = person(3, "Ohne", "Marke", "");
    // With no digits after the "P" the person id is 0, so the entry isn't own and create() must
    // refuse it.
    stranger.setText(PropTag::PR_KEYWORD, "P");
    EXPECT_FALSE(book.create(stranger, &error));
    EXPECT_NE(error.find("no mark"), std::string::npos) << error;

    // A second reader of the folder sees what was written.
    VCardFolder reread(folder);
    ASSERT_TRUE(reread.load(&error)) << error;
    // The foreign card, the two persons and the group; the refused entry left no file.
    EXPECT_EQ(reread.entries().size(), 4u);
    ASSERT_NE(reread.findByPersonId(2), nullptr);
    EXPECT_EQ(reread.findByPersonId(2)->text(PropTag::PR_SURNAME), "Schmidt; Sohn");
    EXPECT_EQ(reread.findByPersonId(3), nullptr);
    EXPECT_EQ(reread.members(group.entryId), (std::vector<std::string>{"entry-1", "entry-2"}));
    EXPECT_EQ(reread.findByEntryId("foreign-1")->text(PropTag::PR_DISPLAY_NAME), "Fremd, Frieda");

    // Changing one entry rewrites its file and no other.
    const auto before = snapshot(folder);
    // A copy is changed, since the pointer leads to the entry the book itself holds and update()
    // has to receive the new values separately.
    Entry changed = *reread.findByPersonId(1);
    changed.setText(PropTag::PR_EMAIL_ADDRESS, "anna.mueller@example.org");
    ASSERT_TRUE(reread.update(changed, &error)) << error;
    const auto after = snapshot(folder);
    // A file count that stayed the same also means that at() below finds each name.
    ASSERT_EQ(after.size(), before.size()) << "a temporary file was left behind";
    for (const auto& [name, file] : before) {
        // For the changed card the content has to differ. For the others content and inode must
        // both be the same, so a needless rewrite with equal text fails too.
        if (name == "entry-1.vcf")
            EXPECT_NE(after.at(name).first, file.first);
        else
            EXPECT_EQ(after.at(name), file) << name << " was rewritten";
    }

    // The foreign entry is never changed, emptied or deleted; nor is the unreadable file.
    Entry foreign = *reread.findByEntryId("foreign-1");
    // The new values now carry a valid mark, so only a look at the stored entry can tell that it
    // is foreign. Checking the new values alone would let the program take over a card it didn't
    // make.
    foreign.setText(PropTag::PR_KEYWORD, "P9");
    EXPECT_FALSE(reread.update(foreign, &error));
    EXPECT_NE(error.find("not made by this program"), std::string::npos) << error;
    EXPECT_FALSE(reread.setMembers("foreign-1", {}, &error));
    EXPECT_FALSE(reread.remove("foreign-1", &error));
    // The unreadable file never became an entry, so its name is no id that could be removed.
    EXPECT_FALSE(reread.remove("broken", &error));
    ASSERT_TRUE(reread.remove(bert.entryId, &error)) << error;
    EXPECT_EQ(reread.findByPersonId(2), nullptr);
    EXPECT_FALSE(win::pathExists(folder + "/entry-2.vcf"));
    EXPECT_EQ(win::readWholeFile(folder + "/foreign.vcf"), kForeign);
    EXPECT_EQ(win::readWholeFile(folder + "/broken.vcf"), kBroken);
}

// Runs the script with the system's python3 (where Debian puts vobject) over the files; its
// standard output, or nothing when python3 or
// vobject is missing.
std::optional<std::string> runVobject(const std::string& folder)
{
    // The script lies one level above the book, so it doesn't turn up among the folder's files.
    const std::string script = folder + "/../check.py";
    writeFile(script,
              "import sys, vobject\n"
              "for path in sys.argv[1:]:\n"
              "    card = vobject.readOne(open(path, encoding='utf-8').read())\n"
              "    emails = [e.value for e in card.contents.get('email', [])]\n"
              "    print(card.fn.value.replace('\\n', '|'), '/', card.n.value.family, '/', ','.join(emails))\n");
    // Importing the module in a trial run fails both when the interpreter is missing and when only
    // vobject is, so one status covers both. Its messages are dropped.
    if (std::system("/usr/bin/python3 -c 'import vobject' >/dev/null 2>&1") != 0)
        return std::nullopt;
    std::string command = "/usr/bin/python3 '" + script + "'";
    // The pattern takes just the cards written by the test; broken.vcf would make the parser raise
    // an error and end the script.
    for (const std::string& name : win::listMatchingFiles(folder, "entry-*.vcf"))
        command += " '" + folder + "/" + name + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose() waits for the script and returns its status. A card that can't be parsed raises an
    // exception in Python, which ends with a status other than 0.
    EXPECT_EQ(::pclose(pipe), 0) << out;
    return out;
}

TEST_F(VCardFolderTest, AnIndependentParserReadsEveryWrittenFile)
{
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    // The names cover what a parser can stumble over: umlauts, the separators and the backslash
    // that need escaping, a four-byte character, and a text long enough to be folded with two-byte
    // characters near the fold.
    const std::vector<std::array<std::string, 2>> names = {
        {"Grüße-Straßburger", "Zoë"},
        {"Komma, Semikolon; Backslash\\", "😀 Emoji"},
        {std::string(60, 'w') + "äöü" + std::string(60, 'x'), "Lang"},
    };
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Entry entry = person(static_cast<std::uint32_t>(i + 1), names[i][0], names[i][1], "p" + std::to_string(i) + "@example.org");
        // The script doesn't print the comment or the birthday, so these only have to be parsed
        // without an error. The final backslash would swallow what follows it if it weren't
        // doubled.
        entry.setText(PropTag::PR_COMMENT, "Zeile 1\nZeile 2, mit; allem\\");
        entry.setText(PropTag::PR_BIRTHDAY, "1980-02-29");
        ASSERT_TRUE(book.create(entry, &error)) << error;
        expected += names[i][0] + ", " + names[i][1] + " / " + names[i][0] + " / p" + std::to_string(i) + "@example.org\n";
    }
    const std::optional<std::string> parsed = runVobject(folder);
    // A machine without the parser says nothing about the cards, so the test is skipped and not
    // failed.
    if (!parsed)
        GTEST_SKIP() << "python3-vobject is not installed";
    EXPECT_EQ(*parsed, expected);
}

}  // namespace

namespace {

// Inside a batch create() succeeds while the card's file doesn't exist yet. Files show up at
// putInPlace() or flush(), so code that looks into the folder itself has to call one of them
// first.
TEST_F(VCardFolderTest, BatchedWritesAppearAtFlush)
{
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    book.beginBatch();
    Entry anna = person(1, "Müller", "Anna", "anna@example.org");
    ASSERT_TRUE(book.create(anna, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(book.pathOf(anna.entryId))) << "held back until the flush";
    // Put in place within the batch: what was written so far is there before what follows.
    ASSERT_TRUE(book.putInPlace(&error)) << error;
    EXPECT_TRUE(std::filesystem::exists(book.pathOf(anna.entryId)));
    Entry bert = person(2, "Schmidt", "Bert", "bert@example.org");
    ASSERT_TRUE(book.create(bert, &error)) << error;
    // putInPlace() covered only what was written before it; the batch is still open, so later
    // cards are held back again.
    EXPECT_FALSE(std::filesystem::exists(book.pathOf(bert.entryId)));
    ASSERT_TRUE(book.flush(&error)) << error;
    EXPECT_TRUE(std::filesystem::exists(book.pathOf(bert.entryId)));

    // Removing an entry whose rewrite is still pending drops the rewrite too.
    book.beginBatch();
    anna.setText(PropTag::PR_GIVEN_NAME, "Anne");
    ASSERT_TRUE(book.update(anna, &error)) << error;
    const std::string path = book.pathOf(anna.entryId);
    ASSERT_TRUE(book.remove(anna.entryId, &error)) << error;
    ASSERT_TRUE(book.flush(&error)) << error;
    // If the pending rewrite outlived the removal, the flush would bring the deleted card back.
    EXPECT_FALSE(std::filesystem::exists(path));
    VCardFolder reread(folder);
    ASSERT_TRUE(reread.load(&error));
    EXPECT_EQ(reread.entries().size(), 2u) << "the foreign entry and Bert";
}

// After a batch the folder holds every card whole under its own name and nothing else: no
// temporary name, also for a new card rewritten before the batch put it in place; the entries
// come in the order of their ids.
TEST_F(VCardFolderTest, ABatchLeavesEveryCardWholeUnderItsNameAndNothingElse)
{
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    book.beginBatch();
    Entry anna = person(1, "Müller", "Anna", "anna@example.org");
    Entry bert = person(2, "Schmidt", "Bert", "bert@example.org");
    ASSERT_TRUE(book.create(anna, &error)) << error;
    ASSERT_TRUE(book.create(bert, &error)) << error;
    // This entry is changed while its first version is still waiting, so two versions of one new
    // card meet in the same batch, and the later one must win.
    anna.setText(PropTag::PR_GIVEN_NAME, "Anne");
    ASSERT_TRUE(book.update(anna, &error)) << error;
    ASSERT_TRUE(book.flush(&error)) << error;
    std::set<std::string> names;
    // The iterator also returns names that begin with a dot, such as those of temporary files, so
    // a leftover would make the sets differ.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"broken.vcf", "entry-1.vcf", "entry-2.vcf", "foreign.vcf", "notes.txt"}));

    VCardFolder reread(folder);
    ASSERT_TRUE(reread.load(&error)) << error;
    std::vector<std::string> ids;
    for (const Entry* entry : reread.entries())
        ids.push_back(entry->entryId);
    // The foreign card is ordered by its UID "foreign-1", not by its file name "foreign.vcf".
    EXPECT_EQ(ids, (std::vector<std::string>{"entry-1", "entry-2", "foreign-1"}));
    ASSERT_NE(reread.findByEntryId("entry-1"), nullptr);
    EXPECT_EQ(reread.findByEntryId("entry-1")->text(PropTag::PR_GIVEN_NAME), "Anne");
    ASSERT_NE(reread.findByPersonId(2), nullptr);
    EXPECT_EQ(reread.findByPersonId(2)->text(PropTag::PR_SURNAME), "Schmidt");
}

// A run of more cards than a batch holds hands each full batch to the background and writes
// on: a card rewritten or removed after its batch was handed over ends as the run left it, and
// putInPlace() returns with every card written so far under its name.
TEST_F(VCardFolderTest, CardsOfSeveralFullBatchesEndAsTheRunLeftThem)
{
    // Two full batches and a rest of 100, so there are cards that were handed over when a batch
    // was full and cards that only putInPlace() has to bring out.
    const std::uint32_t count = 2 * VCardFolder::kBatchFiles + 100;
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    book.beginBatch();
    std::vector<Entry> made;
    for (std::uint32_t id = 1; id <= count; ++id) {
        made.push_back(person(id, "Name " + std::to_string(id), "Vorname", ""));
        ASSERT_TRUE(book.create(made.back(), &error)) << error;
        // One card beyond the first full batch has been created here. made[4] is the card entry-5
        // and made[6] is entry-7, as ids start at 1 and indexes at 0. Both belong to the batch
        // already handed over, so the change and the removal have to hold against a write that may
        // still be going on.
        if (id == VCardFolder::kBatchFiles + 1) {  // the first thousand are handed over
            made[4].setText(PropTag::PR_GIVEN_NAME, "Changed");
            ASSERT_TRUE(book.update(made[4], &error)) << error;
            ASSERT_TRUE(book.remove(made[6].entryId, &error)) << error;
        }
    }
    ASSERT_TRUE(book.putInPlace(&error)) << error;
    std::size_t shown = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        shown += entry.path().filename().string().starts_with("entry-");
    EXPECT_EQ(shown, count - 1) << "every card but the removed one, once putInPlace() returned";
    ASSERT_TRUE(book.flush(&error)) << error;

    VCardFolder reread(folder);
    ASSERT_TRUE(reread.load(&error)) << error;
    // One card was removed and the foreign entry comes on top, so the sum is count again.
    EXPECT_EQ(reread.entries().size(), std::size_t{count}) << "the foreign entry and every card but the removed one";
    EXPECT_EQ(reread.findByEntryId(made[6].entryId), nullptr);
    ASSERT_NE(reread.findByEntryId(made[4].entryId), nullptr);
    EXPECT_EQ(reread.findByEntryId(made[4].entryId)->text(PropTag::PR_GIVEN_NAME), "Changed");
    // The last card belongs to the unfilled batch at the end, which would be lost first if only
    // full batches were written.
    ASSERT_NE(reread.findByPersonId(count), nullptr);
    EXPECT_EQ(reread.findByPersonId(count)->text(PropTag::PR_SURNAME), "Name " + std::to_string(count));
}

TEST_F(VCardFolderTest, TemporaryFilesOfAnEndedRunGoWhenTheBookIsRead)
{
    // Runs ended before they put their files in place left temporary files beside the cards.
    const std::string ended = std::to_string(testsupport::endedProcessId());
    // Each name holds the card's name, the process id of its writer and a number. The id here is
    // that of a process that has ended, so no running writer can still need the files.
    const std::vector<std::string> left = {folder + "/.entry-1.vcf." + ended + "-0.tmp",
                                           folder + "/.entry-2.vcf." + ended + "-1.tmp"};
    for (const std::string& path : left)
        writeFile(path, "BEGIN:VCARD\r\n");
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    for (const std::string& path : left)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    // The cleaning has to keep to temporary names: a foreign card and a file that is no card both
    // stay.
    EXPECT_TRUE(std::filesystem::exists(folder + "/foreign.vcf"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/notes.txt"));
}

// A card's file is made with the mode for new files that the folder had when the run began
// (one look at the folder a run): 0660 in a folder its group shares, 0600 anywhere else. A
// rewritten card keeps the mode its file has.
TEST_F(VCardFolderTest, NewCardsGetTheModeTheFolderHadWhenTheRunBegan)
{
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // The mask drops the file type and keeps the permission bits along with the set-id and
        // sticky bits, so the result can be compared directly with an octal mode.
        return info.st_mode & 07777;
    };
    // The folder is open to its group and has the set-group-id bit when load() looks at it, which
    // makes 0660 the mode for this run's new cards.
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);  // during the run: the next run sees it
    book.beginBatch();
    Entry anna = person(1, "Müller", "Anna", "anna@example.org");
    ASSERT_TRUE(book.create(anna, &error)) << error;
    ASSERT_TRUE(book.flush(&error)) << error;
    // Had the mode been taken at the time of writing, the folder's 0700 would have given 0600
    // here.
    EXPECT_EQ(modeOf(book.pathOf(anna.entryId)), 0660u);

    // Loading again begins a new run and takes a new look at the folder, now 0700. A new card and
    // an old one are then written in the same batch to set the two rules side by side.
    ASSERT_TRUE(book.load(&error)) << error;
    book.beginBatch();
    Entry bert = person(2, "Schmidt", "Bert", "bert@example.org");
    ASSERT_TRUE(book.create(bert, &error)) << error;
    anna.setText(PropTag::PR_GIVEN_NAME, "Anne");
    ASSERT_TRUE(book.update(anna, &error)) << error;
    ASSERT_TRUE(book.flush(&error)) << error;
    EXPECT_EQ(modeOf(book.pathOf(bert.entryId)), 0600u);
    EXPECT_EQ(modeOf(book.pathOf(anna.entryId)), 0660u) << "a rewritten card keeps its mode";
}

// Without given ids every new entry gets a random version-4 UUID, none twice, also across runs.
TEST_F(VCardFolderTest, NewEntriesGetDistinctVersionFourUuids)
{
    const auto isVersionFour = [](const std::string& id) {
        // The length is tested first, so that the fixed positions after it exist. Position 14
        // begins the third group and holds the version; position 19 begins the fourth, where the
        // two fixed bits leave only 8, 9, a or b.
        if (id.size() != 36 || id[14] != '4' || std::string_view("89ab").find(id[19]) == std::string_view::npos)
            return false;
        for (std::size_t i = 0; i < id.size(); ++i) {
            // The dashes stand after 8, 13, 18 and 23 characters, and the digits must be lower
            // case.
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? id[i] != '-' : std::string_view("0123456789abcdef").find(id[i]) == std::string_view::npos)
                return false;
        }
        return true;
    };
    std::set<std::string> ids;
    std::string error;
    // The set lives outside the loop, so ids of the second book are also compared with those of
    // the first. Each book has a generator of its own, so equal seeds would show up as duplicates.
    for (int run = 0; run < 2; ++run) {
        VCardFolder book(folder);
        ASSERT_TRUE(book.load(&error)) << error;
        book.beginBatch();
        for (std::uint32_t person = 1; person <= 500; ++person) {
            // The loop variable hides the helper function of the same name, so the call needs the
            // leading colons.
            Entry entry = ::person(person, "Name", "Vorname", "");
            ASSERT_TRUE(book.create(entry, &error)) << error;
            EXPECT_TRUE(isVersionFour(entry.entryId)) << entry.entryId;
            EXPECT_TRUE(ids.insert(entry.entryId).second) << entry.entryId << " given twice";
        }
        ASSERT_TRUE(book.flush(&error)) << error;
    }
    VCardFolder reread(folder);
    ASSERT_TRUE(reread.load(&error)) << error;
    // Two runs of 500 and the foreign card make 1001. An id given twice would have left fewer
    // files.
    EXPECT_EQ(reread.entries().size(), 1001u) << "the foreign entry and every new one";
}

}  // namespace

namespace {

// A card made in this run and rewritten in it is written as a later run, which reads the card
// back from its file, rewrites it: the folder keeps no card of its own making, only its entry.
TEST_F(VCardFolderTest, ACardRewrittenInTheRunThatMadeItMatchesOneRewrittenLater)
{
    std::string error;
    Entry anna = person(1, "Müller", "Anna", "anna@example.org");
    anna.setText(PropTag::PR_STREET_ADDRESS, "Hauptstr. 1");
    anna.setText(PropTag::PR_POSTAL_ADDRESS, "Hauptstr. 1\n12345 Berlin");
    anna.setText(PropTag::PR_BIRTHDAY, "1970-02-03");
    Entry group;
    group.kind = EntryKind::Group;
    group.setText(PropTag::PR_DISPLAY_NAME, "Aktiv");
    group.setText(PropTag::PR_COMMENT, "statusactive");
    // Both ways go through this one function, so they make the same changes: a text is emptied,
    // two are added and the group gets a member. It returns nothing because the ASSERT macros need
    // a void function.
    const auto rewrite = [&](VCardFolder& book, const std::string& annaId, const std::string& groupId) {
        Entry changed = *book.findByEntryId(annaId);
        changed.setText(PropTag::PR_EMAIL_ADDRESS, "");
        changed.setText(PropTag::PR_MOBILE_TELEPHONE_NUMBER, "0171 1");
        changed.setText(PropTag::PR_LOCALITY, "Berlin");
        ASSERT_TRUE(book.update(changed, &error)) << error;
        ASSERT_TRUE(book.setMembers(groupId, {annaId}, &error)) << error;
    };

    VCardFolder sameRun(folder, countingIds());
    ASSERT_TRUE(sameRun.load(&error)) << error;
    // The birthday is no date, so create() must refuse the entry although its mark is good. The
    // attempt uses up "entry-1", so the person becomes entry-2 and the group entry-3.
    Entry failed = person(2, "Ohne", "Datum", "");
    failed.entryId = "former";
    failed.setText(PropTag::PR_BIRTHDAY, "kein Datum");
    EXPECT_FALSE(sameRun.create(failed, &error));
    // A refused create() puts back the id the entry came with; the caller isn't left with the id
    // of a card that doesn't exist.
    EXPECT_EQ(failed.entryId, "former");
    ASSERT_TRUE(sameRun.create(anna, &error)) << error;
    ASSERT_TRUE(sameRun.create(group, &error)) << error;
    rewrite(sameRun, anna.entryId, group.entryId);
    const auto rewrittenInRun = snapshot(folder);

    testsupport::TempDir otherTemp;
    const std::string other = otherTemp.path() + "book";
    ASSERT_TRUE(win::createDirectories(other));
    Entry annaLater = person(1, "Müller", "Anna", "anna@example.org");
    annaLater.setText(PropTag::PR_STREET_ADDRESS, "Hauptstr. 1");
    annaLater.setText(PropTag::PR_POSTAL_ADDRESS, "Hauptstr. 1\n12345 Berlin");
    annaLater.setText(PropTag::PR_BIRTHDAY, "1970-02-03");
    // The group was copied after its creation, so the id it received has to go before it can be
    // created anew. Its own member list is still empty, since setMembers() changed only the book.
    Entry groupLater = group;
    groupLater.entryId.clear();
    {
        VCardFolder firstRun(other, countingIds());
        ASSERT_TRUE(firstRun.load(&error)) << error;
        // The same ids as above: the refused entry took the first.
        ASSERT_FALSE(firstRun.create(failed, &error));
        ASSERT_TRUE(firstRun.create(annaLater, &error)) << error;
        ASSERT_TRUE(firstRun.create(groupLater, &error)) << error;
    }
    VCardFolder laterRun(other, countingIds());
    ASSERT_TRUE(laterRun.load(&error)) << error;
    rewrite(laterRun, annaLater.entryId, groupLater.entryId);
    const auto rewrittenLater = snapshot(other);
    for (const std::string name : {"entry-2.vcf", "entry-3.vcf"}) {
        ASSERT_TRUE(rewrittenInRun.contains(name) && rewrittenLater.contains(name)) << name;
        // Only the contents are compared; the files lie in two folders and have different inodes
        // anyway.
        EXPECT_EQ(rewrittenInRun.at(name).first, rewrittenLater.at(name).first) << name;
    }
}


// The exact text of the cards a first run writes: the order of the lines, escapes, folding,
// parameters, an empty text left out, a multi-line comment and address label, umlauts.
TEST_F(VCardFolderTest, AFirstRunWritesEachCardExactly)
{
    std::string error;
    Entry full = person(7, "Müller-Lüdenscheidt", "Jörg", "joerg@example.org");
    full.setText(PropTag::PR_DISPLAY_NAME, "Weiß & Söhne GmbH, Müller-Lüdenscheidt, Jörg");
    full.setText(PropTag::PR_COMPANY_NAME, "Weiß & Söhne GmbH");
    full.setText(PropTag::PR_DEPARTMENT_NAME, "Einkauf; Süd");
    // One line break is CR LF and the other LF alone, yet both must be written as the same escape.
    full.setText(PropTag::PR_COMMENT, "Erste Zeile\r\nzweite, mit \\ und ;\nletzte Zeile mit einem sehr langen Text über "
                                      "fünfundsiebzig Oktette hinaus");
    full.setText(PropTag::PR_CUSTOMER_ID, "K-1");
    full.setText(PropTag::PR_BUSINESS_TELEPHONE_NUMBER, "030 1234");
    full.setText(PropTag::PR_HOME_TELEPHONE_NUMBER, "030 5678");
    full.setText(PropTag::PR_MOBILE_TELEPHONE_NUMBER, "0171 9");
    full.setText(PropTag::PR_BUSINESS_FAX_NUMBER, "030 1235");
    full.setText(PropTag::PR_BUSINESS_HOME_PAGE, "https://example.org/a b");
    full.setText(PropTag::PR_STREET_ADDRESS, "Königsallee 1");
    full.setText(PropTag::PR_LOCALITY, "Düsseldorf");
    full.setText(PropTag::PR_POSTAL_CODE, "40212");
    full.setText(PropTag::PR_COUNTRY, "D");
    // The label becomes a quoted parameter, where a backslash doesn't escape: the line break is
    // written as ^n and the quotes as ^', while the colon may stand as it is inside the quotes.
    full.setText(PropTag::PR_POSTAL_ADDRESS, "Königsallee 1\n40212 Düsseldorf: \"Mitte\"");
    full.setText(PropTag::PR_BIRTHDAY, "1961-12-24");
    full.setText(PropTag::PR_ADDRTYPE, "SMTP");
    Entry sparse = person(8, "", "", "");
    // The helper made ", " of the two empty names, so the display name is emptied by hand. The
    // card still gets an FN line, which vCard requires, but no N or EMAIL line.
    sparse.setText(PropTag::PR_DISPLAY_NAME, "");
    Entry group;
    group.kind = EntryKind::Group;
    group.setText(PropTag::PR_DISPLAY_NAME, "Neue Adresse");
    group.setText(PropTag::PR_COMMENT, "statusnew");

    VCardFolder book(folder, countingIds());
    ASSERT_TRUE(book.load(&error)) << error;
    book.beginBatch();
    ASSERT_TRUE(book.create(full, &error)) << error;
    ASSERT_TRUE(book.create(sparse, &error)) << error;
    // The ids exist only after the two calls above, so the list can't be filled earlier. Plain ids
    // are written with "urn:uuid:" before them, while the third already has it and must not get it
    // twice.
    group.members = {full.entryId, sparse.entryId, "urn:uuid:x"};
    ASSERT_TRUE(book.create(group, &error)) << error;
    ASSERT_TRUE(book.flush(&error)) << error;

    // Lines are folded at 75 octets, not characters. The first part of the NOTE line has exactly
    // 75, all ASCII. The first part of the ADR line has 72 characters, three of them umlauts of
    // two octets, which makes 75 again. The next line begins with a space that belongs to the fold
    // and not to the text.
    const std::map<std::string, std::string> expected = {
        {"entry-1.vcf",
         "BEGIN:VCARD\r\n"
         "VERSION:4.0\r\n"
         "UID:entry-1\r\n"
         "FN:Weiß & Söhne GmbH\\, Müller-Lüdenscheidt\\, Jörg\r\n"
         "NOTE:Erste Zeile\\nzweite\\, mit \\\\ und \\;\\nletzte Zeile mit einem sehr lange\r\n"
         " n Text über fünfundsiebzig Oktette hinaus\r\n"
         "EMAIL:joerg@example.org\r\n"
         "TEL;TYPE=work,voice:030 1234\r\n"
         "TEL;TYPE=home,voice:030 5678\r\n"
         "TEL;TYPE=cell:0171 9\r\n"
         "TEL;TYPE=work,fax:030 1235\r\n"
         "URL;TYPE=work:https://example.org/a b\r\n"
         "X-RUR-KEYWORD:P7\r\n"
         "X-RUR-ADDRTYPE:SMTP\r\n"
         "X-RUR-CUSTOMER-ID:K-1\r\n"
         "N:Müller-Lüdenscheidt;Jörg;;;\r\n"
         "ORG:Weiß & Söhne GmbH;Einkauf\\; Süd\r\n"
         "ADR;TYPE=work;LABEL=\"Königsallee 1^n40212 Düsseldorf: ^'Mitte^'\":;;König\r\n"
         " sallee 1;Düsseldorf;;40212;D\r\n"
         "BDAY:19611224\r\n"
         "END:VCARD\r\n"},
        {"entry-2.vcf",
         "BEGIN:VCARD\r\n"
         "VERSION:4.0\r\n"
         "UID:entry-2\r\n"
         "FN:\r\n"
         "X-RUR-KEYWORD:P8\r\n"
         "END:VCARD\r\n"},
        {"entry-3.vcf",
         "BEGIN:VCARD\r\n"
         "VERSION:4.0\r\n"
         "UID:entry-3\r\n"
         "KIND:group\r\n"
         "FN:Neue Adresse\r\n"
         "NOTE:statusnew\r\n"
         "MEMBER:urn:uuid:entry-1\r\n"
         "MEMBER:urn:uuid:entry-2\r\n"
         "MEMBER:urn:uuid:x\r\n"
         "END:VCARD\r\n"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(win::readWholeFile(folder + "/" + name).value_or(""), text) << name;
    // What the run keeps of each entry is what a later run reads back.
    VCardFolder later(folder, countingIds());
    ASSERT_TRUE(later.load(&error)) << error;
    for (const std::string id : {"entry-1", "entry-2", "entry-3"}) {
        const Entry* kept = book.findByEntryId(id);
        const Entry* read = later.findByEntryId(id);
        ASSERT_TRUE(kept && read) << id;
        // The comment was given with CR LF, but the file holds a plain line break. The book
        // therefore has to keep the text as it will be read back, not as the caller passed it, or
        // the two would differ.
        EXPECT_EQ(kept->texts, read->texts) << id;
        EXPECT_EQ(kept->members, read->members) << id;
        EXPECT_EQ(kept->kind, read->kind) << id;
    }
}

}  // namespace

namespace {

// A damaged card is the program's own, to be written anew in its place, only by a whole line
// with the mark of a person; any other damaged file is skipped and left as it is.
TEST_F(VCardFolderTest, ADamagedCardIsTheProgramsOnlyByAWholeMarkLine)
{
    // A case names the file, its content and the person id under which the card is to be found.
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t personId;  // 0: skipped
    };
    // The UID "x" matches none of the file names. A damaged card is looked up by its file name
    // without the ending, so the UID in the text must not decide its id.
    const std::string head = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:x\r\nFN:Gr\xc3\xb6\xc3\x9fl\r\n";
    // In "cut-in-mark.vcf" the line has no end, so P10 might be the start of P1000 and can't be
    // relied on. P12a is refused although personIdOfKeyword() would read 12 from it: a damaged
    // card needs digits up to the line end. The group, the file with two cards and the name that
    // can't serve as an id are left alone despite a good mark.
    const Case cases[] = {
        {"cut-after-mark.vcf", head + "X-RUR-KEYWORD:P1000\r\nX-RUR-ADDR", 1000},
        {"lower-case.vcf", head + "x-rur-keyword:P7\n", 7},
        {"cut-in-mark.vcf", head + "X-RUR-KEYWORD:P10", 0},
        {"mark-with-more.vcf", head + "X-RUR-KEYWORD:P12a\r\n", 0},
        {"mark-without-id.vcf", head + "X-RUR-KEYWORD:P\r\n", 0},
        {"group.vcf", head + "KIND:group\r\nX-RUR-KEYWORD:P5\r\n", 0},
        {"two-cards.vcf", head + "X-RUR-KEYWORD:P8\r\nEND:VCARD\r\n" + head + "END:VCARD\r\n", 0},
        {"bad name!.vcf", head + "X-RUR-KEYWORD:P9\r\n", 0},
    };
    for (const Case& c : cases)
        writeFile(folder + "/" + c.name, c.text);
    VCardFolder book(folder, countingIds());
    std::string error;
    ASSERT_TRUE(book.load(&error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cuts the four characters of ".vcf".
        const std::string stem = std::string(c.name).substr(0, std::strlen(c.name) - 4);
        const Entry* entry = book.findByEntryId(stem);
        // A problem's text begins with the file name, which ties it to the case; the fixture's
        // broken.vcf adds a problem of its own.
        const bool skipped = std::any_of(book.problems().begin(), book.problems().end(),
                                         [&](const std::string& problem) { return problem.starts_with(c.name); });
        // A file must end up in exactly one place: either skipped and named among the problems, or
        // taken as an entry without being named there.
        if (c.personId == 0) {
            EXPECT_EQ(entry, nullptr);
            EXPECT_TRUE(skipped);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(skipped);
        EXPECT_TRUE(entry->damaged);
        // Both lookups must lead to the same object, so a sync that searches by person finds the
        // damaged card and doesn't create a second one beside it.
        EXPECT_EQ(book.findByPersonId(c.personId), entry);
        // Rewritten, it is one whole card under its own name.
        Entry rewritten = person(c.personId, "Gr\xc3\xb6\xc3\x9fl", "\xc3\x84nne", "");
        // With the stem as its id, the update goes to the damaged card's own file.
        rewritten.entryId = stem;
        ASSERT_TRUE(book.update(rewritten, &error)) << error;
        VCardFolder reread(folder);
        ASSERT_TRUE(reread.load(&error)) << error;
        const Entry* whole = reread.findByEntryId(stem);
        ASSERT_NE(whole, nullptr);
        // The mark of damage comes from reading the file, so a new book shows whether the card is
        // whole on disk and not just in the memory of the first one.
        EXPECT_FALSE(whole->damaged);
        EXPECT_EQ(whole->text(PropTag::PR_SURNAME), "Gr\xc3\xb6\xc3\x9fl");
    }
}

}  // namespace
