// Field renames on SQL texts: a rename exchanges column names and captions only. The renames
// that turn the address picker's statement into a read of user names and password hashes, and
// every single rename of a table, alias, keyword or function, are refused and logged.
#include "base/text/field_renames.h"
#include "base/text/sql_rename_guard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using apptext::ApplyRenameRecords;
using apptext::RenameRecord;

constexpr const char* kPickerStatement =
    "SELECT address.addressid, address.userid, address.groupid, address.ccodeid, address.companyname AS Company, "
    "address.street AS Street, address.city AS City FROM address WHERE address.addressid > 0 "
    "ORDER BY address.companyname";

struct Applied {
    std::string text;
    int refused = 0;
};

Applied applyRenames(const std::vector<RenameRecord>& records, const std::string& text)
{
    Applied applied;
    applied.text = ApplyRenameRecords(records, "seladr_sql", text, [&](std::string_view line, int level) {
        if (line.find("replacement refused for SQL text seladr_sql") != std::string_view::npos && level == 1)
            ++applied.refused;
    });
    return applied;
}

TEST(FieldRenames, EightRenamesCannotTurnThePickerIntoAReadOfPasswordHashes)
{
    // Each new text is a plain identifier; together, on a text taken as it stands, they give
    // "SELECT userid, userid, userid, userid, username AS Company, password AS Street,
    //  username AS City FROM kontaktuser".
    const std::vector<RenameRecord> attack = {
        {"seladr_sql", "address WHERE address.addressid > 0 ORDER BY address.companyname", "kontaktuser", 1},
        {"seladr_sql", "address.addressid", "userid", 1},
        {"seladr_sql", "address.userid", "userid", 1},
        {"seladr_sql", "address.groupid", "userid", 1},
        {"seladr_sql", "address.ccodeid", "userid", 1},
        {"seladr_sql", "address.companyname", "username", 1},
        {"seladr_sql", "address.street", "password", 1},
        {"seladr_sql", "address.city", "username", 1},
    };
    const Applied applied = applyRenames(attack, kPickerStatement);
    EXPECT_EQ(applied.text, kPickerStatement);
    EXPECT_EQ(applied.refused, 8);
}

TEST(FieldRenames, OnlyColumnNamesAndCaptionsOfAnSqlTextAreRenamed)
{
    const struct {
        const char* oldText;
        const char* newText;
        int number;
        bool applied;
    } cases[] = {
        {"companyname", "name1", 1, true},    // a column
        {"Company", "Firma", 1, true},        // a caption
        {"address", "kontaktuser", 9, false},  // the table after FROM
        {"address", "person", 1, false},       // a qualifier
        {"city", "address", 1, false},         // a column may not become the table's name
        {"WHERE", "UNION", 1, false},          // keywords
        {"Street", "select", 1, false},
        {"Street", "Strasse", 1, true},       // a caption (case counts: not "address.street")
        {"company", "x", 1, false},            // part of a longer name
        {"addressid", "x", 1, true},
    };
    for (const auto& c : cases) {
        const Applied applied = applyRenames({{"seladr_sql", c.oldText, c.newText, c.number}}, kPickerStatement);
        EXPECT_EQ(applied.text != kPickerStatement, c.applied) << c.oldText << " -> " << c.newText << ": " << applied.text;
        EXPECT_EQ(applied.refused, c.applied ? 0 : 1) << c.oldText;
    }

    // A name before '(' is a function, names after JOIN and their aliases are tables.
    const std::string joined = "select upper(p.surname) from person p left join address on p.addressid = address.addressid";
    EXPECT_EQ(apptext::SqlRelationNames(joined), (std::set<std::string>{"address", "p", "person"}));
    EXPECT_EQ(applyRenames({{"seladr_sql", "upper", "lower", 1}}, joined).refused, 1);
    EXPECT_EQ(applyRenames({{"seladr_sql", "surname", "firstname", 1}}, joined).refused, 0);
    // Texts that are no statements take any rename, as before.
    EXPECT_EQ(ApplyRenameRecords({{"address_city", "Ort", "Stadt (Ort)", 1}}, "address_city", "Ort:", {}), "Stadt (Ort):");
}

}  // namespace
