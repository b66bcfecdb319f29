// Edit-list table and branch order of the address page.
#include "records/address/admin/list_commands.h"

#include "records/address/admin/address_picker.h"

#include "platform/win/format_message.h"

namespace addressadmin {

namespace {

// Links field numbers, lookup lists and main window commands through one table, and rewrites the
// order of the branch statement. LookupListOfField turns a raw number into a list, which
// ListCommandName turns into a command name. A number without a row gives no list, and
// IllegalPopupCallerLine words the message for such a number.
struct ListEntry {
    LookupList list;
    const char* command;
};

// A new LookupList value needs a row here; without one LookupListOfField rejects its number and
// ListCommandName returns an empty name.
constexpr ListEntry kLists[] = {
    {LookupList::CountryCode, "Contact::menu_eng_ListCountryCode_Click"},
    {LookupList::Area, "Contact::menu_eng_ListArea_Click"},
    {LookupList::Branch, "Contact::menu_eng_ListBranch_Click"},
    {LookupList::ABC, "Contact::menu_eng_ListABC_Click"},
    {LookupList::Interest, "Contact::menu_eng_ListInterest_Click"},
    {LookupList::Rang, "Contact::menu_eng_ListRang_Click"},
    {LookupList::Function, "Contact::menu_eng_ListFunction_Click"},
    {LookupList::ReportType, "Contact::menu_eng_ListReptype_Click"},
    {LookupList::Title, "Contact::menu_eng_ListTitle_Click"},
    {LookupList::Salutation, "Contact::menu_eng_ListSalutation_Click"},
    {LookupList::AddressType, "Contact::menu_eng_ListType_Click"},
    {LookupList::Category, "Contact::menu_eng_ListCat_Click"},
    {LookupList::CompanySize, "Contact::menu_eng_ListSize_Click"},
    {LookupList::CcardInstitut, "Contact::menu_eng_ListCcardInstitut_Click"},
    {LookupList::AddrFreesel1, "Contact::menu_eng_ListAddrFreesel1_Click"},
    {LookupList::AddrFreesel2, "Contact::menu_eng_ListAddrFreesel2_Click"},
    {LookupList::AddrFreesel3, "Contact::menu_eng_ListAddrFreesel3_Click"},
};

}  // namespace

std::optional<LookupList> LookupListOfField(int popupCaller)
{
    // The number is compared with the rows instead of being cast, because the values have gaps: 13
    // gives CompanySize, 14 gives nothing, 29 gives CcardInstitut.
    for (const ListEntry& entry : kLists)
        if (static_cast<int>(entry.list) == popupCaller)
            return entry.list;
    return std::nullopt;
}

const char* ListCommandName(LookupList list)
{
    for (const ListEntry& entry : kLists)
        if (entry.list == list)
            return entry.command;
    return "";
}

std::string IllegalPopupCallerLine(int popupCaller)
{
    return win::formatMessage("AddressForm::EngEditList_EditList_Click - illegal value for popup_caller: %1!d!",
                              {popupCaller});
}

std::string BranchListStatement(std::string_view sql, bool byName)
{
    const std::size_t orderBy = FindOrderBy(sql, "ORDER BY ");
    std::string cut(orderBy == std::string_view::npos ? sql : sql.substr(0, orderBy));
    // No blank is put before the new clause. Cutting "... FROM X ORDER BY A" at the clause keeps
    // the blank after X, but a statement without ORDER BY must itself end in white space.
    return cut + (byName ? "ORDER BY BRANCHE.BRANCHNAME COLLATE LOCALE" : "ORDER BY BRANCHE.BRANCHID");
}

}  // namespace addressadmin
