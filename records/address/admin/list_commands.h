// The address page's context-menu commands that need no window: which lookup list a field
// number opens in the editor, and the branch list's statement in number or name order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace addressadmin {

// The lookup lists the address page can open, by the query id that names them when the main
// window tells the pages a list changed.
enum class LookupList {
    CountryCode = 1, Area = 2, Branch = 3, ABC = 4, Interest = 5, Rang = 6, Function = 7, ReportType = 8,
    Title = 9, Salutation = 10, AddressType = 11, Category = 12, CompanySize = 13, CcardInstitut = 29,
    AddrFreesel1 = 34, AddrFreesel2 = 35, AddrFreesel3 = 36,
};

// The list of a field number, or none for a number without a list (a rename-table number).
std::optional<LookupList> LookupListOfField(int popupCaller);

// The main window's command that edits the list, by its name ("Contact::menu_eng_ListArea_Click").
const char* ListCommandName(LookupList list);

// "AddressForm::EngEditList_EditList_Click - illegal value for popup_caller: N"
std::string IllegalPopupCallerLine(int popupCaller);

// The branch list statement with its ORDER BY clause (and all after it) replaced by the order by
// name or by number; sorting again never leaves two ORDER BY clauses.
std::string BranchListStatement(std::string_view sql, bool byName);

// The value of SortBranch for an order: "1" by name, "0" by number.
inline const char* SortBranchValue(bool byName) { return byName ? "1" : "0"; }

}  // namespace addressadmin
