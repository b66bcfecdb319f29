// The lookup-list logic over a small address database with the shipped UI texts: every list
// adds, renames (also by letter case alone), refuses empty and duplicate names, deletes with the
// clean-up of its references and refuses a user who is no administrator at the write; list
// statements naming another table are refused; the numbers of sizes and branches, branch
// renumbering as one unit, the protected administrators' group and the letter titles.
#include "records/person/lists/core/list_editor.h"

#include "lists_test_support.h"

using namespace listscore;
using liststest::ListsTest;

namespace {

// One row drives the whole add, rename, refuse and delete cycle for one list. The table and column
// names are pasted into SQL as they stand, so they must exist in the test database.
struct ListCase {
    const char* key;
    const char* refTable;   // a table whose rows refer to the list
    const char* refKey;     // its primary key
    const char* refColumn;  // the referring column
    const char* name;
    const char* renamed;    // a change of letter case alone; null where names are numbers
};

// The first test compares the number of rows with KnownLists(), so a newly known list fails there
// until it gets a row here. The size entry "250" lies within 1 to 9999, so it is stored as typed
// and can be found again by the same text.
const ListCase kLists[] = {
    {"groups", "ADDRESS", "ADDRESSID", "GROUPID", "Sales", "SALES"},
    {"type", "ADDRESS", "ADDRESSID", "TYPEID", "customer", "Customer"},
    {"cat", "ADDRESS", "ADDRESSID", "CATEGORYID", "fair", "Fair"},
    {"size", "ADDRESS", "ADDRESSID", "SIZEID", "250", nullptr},
    {"ABC", "ADDRESS", "ADDRESSID", "ABC_ID", "a", "A"},
    {"branch", "ADDRESS", "ADDRESSID", "BRANCHID", "building", "Building"},
    {"interest", "ADDRESS", "ADDRESSID", "INTERESTGROUPID1", "golf", "Golf"},
    {"ccard_institut", "ADDRESS", "ADDRESSID", "CCARD_INSTITUT_ID", "visa", "VISA"},
    {"addr_freesel1", "ADDRESS", "ADDRESSID", "ADDR_FREESELECTION1_ID", "one", "One"},
    {"addr_freesel2", "ADDRESS", "ADDRESSID", "ADDR_FREESELECTION2_ID", "two", "Two"},
    {"addr_freesel3", "ADDRESS", "ADDRESSID", "ADDR_FREESELECTION3_ID", "three", "Three"},
    {"area", "ADDRESS", "ADDRESSID", "AREAID", "berlin", "Berlin"},
    {"title", "PERSON", "PERSONID", "TITLEID", "dr.", "Dr."},
    {"salutation", "PERSON", "PERSONID", "REFID", "mrs", "Mrs"},
    {"function", "PERSON", "PERSONID", "FUNCID", "buyer", "Buyer"},
    {"pers_freesel1", "PERSON", "PERSONID", "PERS_FREESELECTION1_ID", "vip", "VIP"},
    {"reptype", "REPORT", "REPORTID", "TYPEID", "call", "Call"},
};

// Compares the exact spelling, so after a rename from "Sales" to "SALES" only the new spelling is
// found. It searches the entries the editor holds, which makes a Reload() necessary before looking
// for something just written. Gives -1 when the text is missing.
int indexOf(const LookupListEditor& editor, const std::string& text)
{
    const auto& entries = editor.Entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (entries[i].text == text)
            return i;
    return -1;
}

}  // namespace

// The lists take turns on one database, so each round has to leave it as it found it: the added
// entry is deleted again and the referring row 900 is removed.
TEST_F(ListsTest, EveryListAddsRenamesRefusesAndDeletesWithItsCleanUp)
{
    ASSERT_EQ(std::size(kLists), KnownLists().size());
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.key);
        services->administrator = true;
        LookupListEditor editor(*services, c.key);
        ASSERT_NE(editor.List(), nullptr);
        ASSERT_TRUE(editor.Reload());
        const std::size_t before = editor.Entries().size();

        std::int64_t id = 0;
        // The blanks around the name must be gone when indexOf looks for it below. The "7" matters
        // to the branch list, where the typed number becomes the id.
        ASSERT_EQ(editor.Add({std::string("  ") + c.name + " ", "7", ""}, &id), Outcome::Written);
        ASSERT_TRUE(editor.Reload());
        ASSERT_EQ(editor.Entries().size(), before + 1);
        const int index = indexOf(editor, c.name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(editor.Entries()[index].id, id);
        EXPECT_EQ(IndexAfterRefresh(editor.Entries(), id), index);

        // Duplicates (letter case ignored) and empty names are refused before any write.
        services->written.clear();
        // Sizes have no letter case to change, so they take the shorter path, where typing the
        // same number again must be refused.
        if (c.renamed) {
            // The number 8 is not the 7 used above, so for branches the refusal has to come from
            // the name and not from a number already taken.
            EXPECT_EQ(editor.Add({c.renamed, "8", ""}, nullptr), Outcome::Exists);
            EXPECT_EQ(editor.Add({"   ", "8", ""}, nullptr), Outcome::NoName);
            // An unchanged name is no change, except for a title, whose letter title may change.
            EXPECT_EQ(editor.Modify(index, {c.name, "7", ""}, nullptr),
                      std::string(c.key) == "title" ? Outcome::Written : Outcome::Exists);
            // A change of letter case alone renames the entry.
            ASSERT_EQ(editor.Modify(index, {c.renamed, "7", ""}, &id), Outcome::Written);
            // Reads the name straight from the table, with the list's own table and column names,
            // so the check does not depend on what the editor holds in memory.
            EXPECT_EQ(value(std::string("select ") + editor.List()->nameColumn + " from " + editor.List()->table +
                            " where " + editor.List()->idColumn + " = " + std::to_string(id)),
                      c.renamed);
            // The lookups further down search for the new spelling, which the entries must hold by
            // then.
            ASSERT_TRUE(editor.Reload());
        } else {
            EXPECT_EQ(editor.Add({c.name, "", ""}, nullptr), Outcome::Exists);
            EXPECT_TRUE(services->written.empty());
        }

        // Nobody but an administrator writes, whatever the window allowed.
        services->administrator = false;
        // Emptied here so that the check after the three calls sees nothing but what they wrote.
        services->written.clear();
        // "Other" is a new name, and the index used for Modify and Delete is a valid one, so the
        // missing right is what the refusals have to rest on.
        EXPECT_EQ(editor.Add({"Other", "9", ""}, nullptr), Outcome::NotAllowed);
        EXPECT_EQ(editor.Modify(indexOf(editor, c.renamed ? c.renamed : c.name), {"Other", "9", ""}, nullptr),
                  Outcome::NotAllowed);
        EXPECT_EQ(editor.Delete(indexOf(editor, c.renamed ? c.renamed : c.name)), Outcome::NotAllowed);
        EXPECT_TRUE(services->written.empty());
        services->administrator = true;

        // A row that used the entry shows the "none" entry once it is deleted.
        ASSERT_EQ(run(std::string("insert into ") + c.refTable + " (" + c.refKey + ", " + c.refColumn + ") values (900, " +
                      std::to_string(id) + ")"),
                  "");
        ASSERT_EQ(editor.Delete(indexOf(editor, c.renamed ? c.renamed : c.name)), Outcome::Written);
        // 0 is the id of the "none" entry, so the referring row survives the deletion and merely
        // loses its reference.
        EXPECT_EQ(value(std::string("select ") + c.refColumn + " from " + c.refTable + " where " + c.refKey + " = 900"),
                  "0");
        ASSERT_TRUE(editor.Reload());
        EXPECT_EQ(editor.Entries().size(), before);
        // Without this, the next list that refers to the same table could not insert its own row
        // 900.
        ASSERT_EQ(run(std::string("delete from ") + c.refTable + " where " + c.refKey + " = 900"), "");
    }
}

TEST_F(ListsTest, AStatementNamingAnotherTableOrColumnIsRefusedAndLogged)
{
    // The cases vary one thing at a time: a foreign table with its own columns, a known list's
    // columns on a foreign table, a wrong id column, a wrong name column and a wrong schema. The
    // last has the right columns and a table without a schema, and must be refused too.
    const char* statements[] = {
        "SELECT  USERID, USERNAME FROM DBA.KONTAKTUSER KONTAKTUSER",
        "SELECT  AREAID, AREANAME FROM DBA.KONTAKTUSER KONTAKTUSER",
        "SELECT  USERID, AREANAME FROM DBA.AREA AREA",
        "SELECT  AREAID, PASSWORD FROM DBA.AREA AREA",
        "SELECT  AREAID, AREANAME FROM OTHER.AREA AREA",
        "SELECT AREAID,AREANAME\nFROM AREA",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        // The fixture's text lookup searches this map at the moment of the call, so the editor
        // built below already meets the changed statement.
        texts["lbset_area_sql"] = statement;
        services->written.clear();
        services->log.clear();
        LookupListEditor editor(*services, "area");
        EXPECT_EQ(editor.List(), nullptr);
        EXPECT_FALSE(editor.Reload());
        EXPECT_EQ(editor.Add({"North", "", ""}, nullptr), Outcome::UnknownList);
        EXPECT_EQ(editor.DeleteRefusal(0), Outcome::UnknownList);
        EXPECT_TRUE(services->written.empty());
        // Has to stop the test when the log is empty, because front() on an empty container is
        // undefined.
        ASSERT_FALSE(services->log.empty());
        EXPECT_NE(services->log.front().find("names no known list"), std::string::npos);
    }
    // An unknown key is refused the same way.
    EXPECT_EQ(LookupListEditor(*services, "password").List(), nullptr);
}

TEST_F(ListsTest, TheStatementGivesTableAndColumnsInUpperCase)
{
    // The double blanks, the WHERE and ORDER BY parts and the line end must not leak into the
    // three names.
    const StatementColumns shipped =
        ParseListStatement("SELECT  ABC_ID, ABC_NAME FROM ABC_GROUP WHERE ABC_NAME  != ' ' ORDER BY ABC_NAME\n");
    EXPECT_EQ(shipped.table, "ABC_GROUP");
    EXPECT_EQ(shipped.idColumn, "ABC_ID");
    EXPECT_EQ(shipped.nameColumn, "ABC_NAME");
    const StatementColumns lower = ParseListStatement("select areaid, areaname from dba.area");
    // The schema stays part of the table name and is put in upper case with it, so "dba.area" and
    // "area" give different tables.
    EXPECT_EQ(lower.table, "DBA.AREA");
    EXPECT_EQ(lower.idColumn, "AREAID");
    EXPECT_EQ(lower.nameColumn, "AREANAME");
    EXPECT_EQ(ParseListStatement("").table, "");
}

TEST_F(ListsTest, SizesAndBranchNumbersAreHeldWithinTheirRange)
{
    // Sizes are held within 1 and 9999: text without a number and negative values become 1, and
    // 12000 becomes 9999. Leading zeros and whatever follows the digits are dropped, so "007"
    // gives 7 and " 42x" gives 42. A number too large for 32 bits still ends at 9999.
    const std::pair<const char*, const char*> sizes[] = {
        {"abc", "1"}, {"-5", "1"}, {"12000", "9999"}, {"007", "7"}, {" 42x", "42"}, {"99999999999", "9999"}};
    for (const auto& [typed, stored] : sizes)
        EXPECT_EQ(SizeText(typed), stored) << typed;
    // Branches share the range but not the treatment of negative numbers: "-5" becomes 9999 here,
    // while as a size it becomes 1.
    const std::pair<const char*, int> branches[] = {{"", 1}, {"0", 1}, {"-5", 9999}, {"12000", 9999}, {"12", 12}};
    for (const auto& [typed, number] : branches)
        EXPECT_EQ(BranchNumber(typed), number) << typed;
    // Letter case must also be ignored beyond ASCII.
    EXPECT_TRUE(SameIgnoringCase("österreich", "Österreich"));
    // A trailing blank makes a difference, so names have to be trimmed before they are compared.
    EXPECT_FALSE(SameIgnoringCase("Berlin", "Berlin "));
    EXPECT_EQ(TrimBlanks(" \tname\t "), "\tname\t");
}

TEST_F(ListsTest, BranchRenumberingMovesEveryReferenceOrNothing)
{
    // Two addresses refer to branch 5 and one to branch 6, so a renumbering that misses a row or
    // moves too many shows up in the ADDRESS table.
    ASSERT_EQ(run("insert into BRANCHE values (5, 'Building'), (6, 'Trade');"
                  "insert into ADDRESS (ADDRESSID, BRANCHID) values (1, 5), (2, 5), (3, 6);"),
              "");
    LookupListEditor editor(*services, "branch");
    ASSERT_TRUE(editor.Reload());
    // This index serves all attempts up to the successful one, since the entries are not read
    // again in between.
    const int building = indexOf(editor, "Building");
    std::int64_t id = 0;

    // Another branch's number, and the same number with the same name, are refused.
    EXPECT_EQ(editor.Modify(building, {"Building", "6", ""}, &id), Outcome::Exists);
    EXPECT_EQ(editor.Modify(building, {"Building", "5", ""}, &id), Outcome::Exists);
    // The name is free but the number 6 belongs to Trade, so adding checks the number as well.
    EXPECT_EQ(editor.Add({"Other", "6", ""}, &id), Outcome::Exists);

    // The insert of the new number fails: the branch and its references stay as they were.
    ASSERT_EQ(run("create trigger refuse_nine before insert on BRANCHE when NEW.BRANCHID = 9 "
                  "begin select raise(abort, 'refused'); end;"),
              "");
    // The trigger refuses nothing but the number 9, so it can stay in place while the later steps
    // move the branch to 8.
    EXPECT_EQ(editor.Modify(building, {"Building", "9", ""}, &id), Outcome::WriteFailed);
    // The cascade fails: nothing of the renumbering is kept either.
    const std::string cascade = texts["lbset_branch_updcascade"];
    // The column does not exist, so the statement fails when it is run. The first insert takes the
    // old number and the second the new one. The editor was built before this change, so the text
    // must be fetched at the time of the write.
    texts["lbset_branch_updcascade"] = "update ADDRESS set NOSUCHCOLUMN = %2!d! where BRANCHID = %1!d!";
    EXPECT_EQ(editor.Modify(building, {"Building", "8", ""}, &id), Outcome::WriteFailed);
    texts["lbset_branch_updcascade"] = cascade;
    // The condition leaves out the "none" entry with number 0.
    EXPECT_EQ(rows("select BRANCHID, BRANCHNAME from BRANCHE where BRANCHID > 0 order by 1"),
              (std::vector<std::string>{"5|Building", "6|Trade"}));
    EXPECT_EQ(rows("select ADDRESSID, BRANCHID from ADDRESS order by 1"),
              (std::vector<std::string>{"1|5", "2|5", "3|6"}));

    // A new number moves the branch and every reference; the old row goes.
    ASSERT_EQ(editor.Modify(building, {"Construction", "8", ""}, &id), Outcome::Written);
    // The caller gets the new number back, not the old 5, and can use it to select the moved
    // branch.
    EXPECT_EQ(id, 8);
    EXPECT_EQ(rows("select BRANCHID, BRANCHNAME from BRANCHE where BRANCHID > 0 order by 1"),
              (std::vector<std::string>{"6|Trade", "8|Construction"}));
    EXPECT_EQ(rows("select ADDRESSID, BRANCHID from ADDRESS order by 1"),
              (std::vector<std::string>{"1|8", "2|8", "3|6"}));
    // Three renumberings got as far as a batch: the two that failed, to 9 and 8, and the one that
    // succeeded. The entries refused as existing started none.
    EXPECT_EQ(services->batches, 3);

    // The same number renames in place; an empty list has nothing to renumber.
    ASSERT_TRUE(editor.Reload());
    ASSERT_EQ(editor.Modify(indexOf(editor, "Construction"), {"Builders", "8", ""}, &id), Outcome::Written);
    EXPECT_EQ(value("select BRANCHNAME from BRANCHE where BRANCHID = 8"), "Builders");
    ASSERT_EQ(run("delete from BRANCHE where BRANCHID > 0"), "");
    ASSERT_TRUE(editor.Reload());
    // -1 is also what indexOf gives for a missing entry, so a failed lookup ends as
    // NothingSelected and not as a change to some other row.
    EXPECT_EQ(editor.Modify(-1, {"Any", "3", ""}, &id), Outcome::NothingSelected);
}

TEST_F(ListsTest, TheAdministratorsGroupCannotBeRenamedOrDeleted)
{
    // Address 2 refers to the administrators' group, so the checks after the deletion of Sales can
    // tell whether a foreign reference was touched.
    ASSERT_EQ(run("insert into KONTAKTGROUP values (7, 'Sales');"
                  "insert into GROUP_USER_REL (GROUPID, USERID) values (7, 1);"
                  "insert into ADDRESS (ADDRESSID, GROUPID) values (1, 7), (2, 1);"),
              "");
    LookupListEditor editor(*services, "groups");
    ASSERT_TRUE(editor.Reload());
    const int administrators = indexOf(editor, "Administratoren");
    EXPECT_EQ(editor.Modify(administrators, {"Admins", "", ""}, nullptr), Outcome::GroupNoEdit);
    EXPECT_EQ(editor.DeleteRefusal(administrators), Outcome::GroupNoDelete);
    // Delete refuses by itself, so the protection holds even when a caller has not asked
    // DeleteRefusal first.
    EXPECT_EQ(editor.Delete(administrators), Outcome::GroupNoDelete);
    // No value means that nothing stands against the deletion.
    EXPECT_EQ(editor.DeleteRefusal(indexOf(editor, "Sales")), std::nullopt);

    ASSERT_EQ(editor.Delete(indexOf(editor, "Sales")), Outcome::Written);
    // The user's membership in Sales goes with the group, while the one in group 1 stays.
    EXPECT_EQ(rows("select GROUPID, USERID from GROUP_USER_REL order by 1"), (std::vector<std::string>{"1|1"}));
    EXPECT_EQ(rows("select ADDRESSID, GROUPID from ADDRESS order by 1"), (std::vector<std::string>{"1|0", "2|1"}));
    EXPECT_EQ(value("select count(*) from KONTAKTGROUP where GROUPID = 1"), "1");
}

TEST_F(ListsTest, ADeletionWhoseCleanUpFailsDeletesNothing)
{
    ASSERT_EQ(run("insert into AREA values (4, 'North'); insert into ADDRESS (ADDRESSID, AREAID) values (1, 4);"), "");
    // Breaks the clean-up statement for references to an area, so the deletion fails although the
    // area itself could be removed.
    texts["lbset_area_deleteset0"] = "update ADDRESS set NOSUCHCOLUMN = 0 where AREAID = %1!d!";
    LookupListEditor editor(*services, "area");
    ASSERT_TRUE(editor.Reload());
    EXPECT_EQ(editor.Delete(indexOf(editor, "North")), Outcome::WriteFailed);
    EXPECT_EQ(value("select AREANAME from AREA where AREAID = 4"), "North");
    // The address must still point to area 4: an area that stays must keep its references too.
    EXPECT_EQ(value("select AREAID from ADDRESS where ADDRESSID = 1"), "4");
    // The "none" entry itself is never deleted.
    EXPECT_EQ(editor.DeleteRefusal(99), Outcome::NothingSelected);
}

TEST_F(ListsTest, TitlesKeepTheirLetterTitleOrNull)
{
    LookupListEditor editor(*services, "title");
    ASSERT_TRUE(editor.Reload());
    std::int64_t professor = 0;
    std::int64_t doctor = 0;
    ASSERT_EQ(editor.Add({"Prof.", "", ""}, &professor), Outcome::Written);
    // The apostrophe must reach the table unharmed in both texts, and the blanks around the letter
    // title must be trimmed.
    ASSERT_EQ(editor.Add({"Dr. O'Neil", "", " Doktor O'Neil "}, &doctor), Outcome::Written);
    // New ids are drawn as the highest id plus one, so ordering by id gives the order of adding. A
    // letter title left empty is stored as null.
    EXPECT_EQ(rows("select TITLETEXT, TITLETEXTADDR from TITLE where TITLEID > 0 order by TITLEID"),
              (std::vector<std::string>{"Prof.|<null>", "Dr. O'Neil|Doktor O'Neil"}));
    // LetterTitle takes the id of the entry, not its place in the list, so it works here before
    // the list is read again.
    EXPECT_EQ(editor.LetterTitle(doctor), "Doktor O'Neil");
    // A stored null comes back as an empty text.
    EXPECT_EQ(editor.LetterTitle(professor), "");

    // The letter title alone may change; the name stays.
    ASSERT_TRUE(editor.Reload());
    ASSERT_EQ(editor.Modify(indexOf(editor, "Prof."), {"Prof.", "", "Professor"}, nullptr), Outcome::Written);
    EXPECT_EQ(value("select TITLETEXTADDR from TITLE where TITLEID = " + std::to_string(professor)), "Professor");
    // Titles may keep their own name, but a name that belongs to another title is still refused,
    // with letter case ignored.
    EXPECT_EQ(editor.Modify(indexOf(editor, "Prof."), {"dr. o'neil", "", ""}, nullptr), Outcome::Exists);
}
