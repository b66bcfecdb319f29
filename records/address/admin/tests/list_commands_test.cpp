// The edit-list table of the address page, the log line of a field without a list, and the
// branch list's order clause.
#include "records/address/admin/list_commands.h"

#include <gtest/gtest.h>

using namespace addressadmin;

namespace {

// Checks two pieces of logic that need no database: the mapping from a field number to the command
// that opens its list, and the rewriting of the branch statement's ORDER BY clause. A number
// passes through LookupListOfField to an optional list and from there through ListCommandName to
// the command text, so a number without a list stops at the first step. The order test feeds
// results back in as input to show that either order can replace the other.
TEST(EditList, FieldNumbersOpenTheirListsAndOthersHaveNone)
{
    const std::pair<int, const char*> lists[] = {
        {1, "Contact::menu_eng_ListCountryCode_Click"}, {3, "Contact::menu_eng_ListBranch_Click"},
        {5, "Contact::menu_eng_ListInterest_Click"},    {8, "Contact::menu_eng_ListReptype_Click"},
        {11, "Contact::menu_eng_ListType_Click"},        {13, "Contact::menu_eng_ListSize_Click"},
        {29, "Contact::menu_eng_ListCcardInstitut_Click"}, {36, "Contact::menu_eng_ListAddrFreesel3_Click"},
    };
    for (const auto& [field, command] : lists) {
        const auto list = LookupListOfField(field);
        ASSERT_TRUE(list) << field;
        EXPECT_STREQ(ListCommandName(*list), command);
    }
    // Neighbours of mapped numbers are tried on purpose: 28 and 30 enclose 29, and 37 follows 36.
    for (int field : {0, 14, 28, 30, 33, 37, -1})
        EXPECT_FALSE(LookupListOfField(field)) << field;
    EXPECT_EQ(IllegalPopupCallerLine(14), "AddressForm::EngEditList_EditList_Click - illegal value for popup_caller: 14");
}

TEST(BranchOrder, ReplacesTheOrderClauseAndNeverStacksTwo)
{
    const std::string generated = "SELECT  BRANCHE.BRANCHID, BRANCHE.BRANCHNAME\nFROM DBA.BRANCHE BRANCHE\nORDER BY BRANCHE.BRANCHID\n";
    const std::string byName = BranchListStatement(generated, true);
    EXPECT_EQ(byName, "SELECT  BRANCHE.BRANCHID, BRANCHE.BRANCHNAME\nFROM DBA.BRANCHE BRANCHE\nORDER BY BRANCHE.BRANCHNAME COLLATE LOCALE");
    // The inner call replaces the name order with itself and the outer one swaps in BRANCHID, so
    // one clause remains.
    const std::string twice = BranchListStatement(BranchListStatement(byName, true), false);
    EXPECT_EQ(twice, "SELECT  BRANCHE.BRANCHID, BRANCHE.BRANCHNAME\nFROM DBA.BRANCHE BRANCHE\nORDER BY BRANCHE.BRANCHID");
    // Lower case counts too; a statement without the clause gets it appended.
    EXPECT_EQ(BranchListStatement("select * from branche order by 2", true), "select * from branche ORDER BY BRANCHE.BRANCHNAME COLLATE LOCALE");
    EXPECT_EQ(BranchListStatement("select * from branche ", false), "select * from branche ORDER BY BRANCHE.BRANCHID");
    EXPECT_STREQ(SortBranchValue(true), "1");
    EXPECT_STREQ(SortBranchValue(false), "0");
}

}  // namespace
