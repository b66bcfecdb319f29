// The address page's tables of field numbers, panels and caption tags.
#include "records/address/address_page_fields.h"

namespace addresspage {

// The list is built at the first call and shared afterwards. Numbers may repeat: both interest
// boxes carry 5, and a label and its combo box can share one, as with 34 for selfield1.
const std::vector<std::pair<const char*, int>>& ContextMenuFields()
{
    static const std::vector<std::pair<const char*, int>> fields = {
        {"lbl_address_customerno", 19},     {"cb_address_title", 9},
        {"cb_address_salutation", 10},      {"cb_address_LKZ", 1},
        {"lbl_address_vatno", 20},          {"lbl_address_phone1", 15},
        {"lbl_address_phone2", 16},         {"lbl_address_fax", 17},
        {"lbl_address_mobile", 18},         {"cb_address_type", 11},
        {"cb_address_category", 12},        {"cb_address_headquarter", 25},
        {"cb_address_companysize", 13},     {"cb_address_branch", 3},
        {"cb_address_interest1", 5},        {"cb_address_interest2", 5},
        {"cb_address_abc", 4},              {"cb_address_area", 2},
        {"lbl_address_morefields", 0},      {"lbl_address_bank_account", 31},
        {"lbl_address_bank_code", 32},      {"lbl_address_bank_name", 33},
        {"ch_address_status_new", 21},      {"ch_address_status_mailing", 22},
        {"ch_address_status_active", 23},   {"ch_address_status_mailingonce", 24},
        {"lbl_address_ccard_institut", 29}, {"cb_address_ccard_institut", 29},
        {"lbl_address_ccard_cardno", 28},   {"lbl_address_ccard_valid", 30},
        {"lbl_address_freefield1", 37},     {"lbl_address_freefield2", 38},
        {"lbl_address_freefield3", 39},     {"lbl_address_selfield1", 34},
        {"cb_address_selfield1", 34},       {"lbl_address_selfield2", 35},
        {"cb_address_selfield2", 35},       {"lbl_address_selfield3", 36},
        {"cb_address_selfield3", 36},
    };
    return fields;
}

int MoreFieldsField(int panel)
{
    return panel == 4 ? 40 : panel == 5 ? 41 : 0;
}

int ContextMenuField(std::string_view control, int moreFieldsPanel)
{
    // This test has to come before the search: the table lists the label with 0, which would
    // otherwise be the answer for every panel. With panel 4 the result is 40.
    if (control == "lbl_address_morefields")
        return MoreFieldsField(moreFieldsPanel);
    // The comparison is by content and needs the full name, with upper and lower case as written.
    for (const auto& [name, field] : ContextMenuFields())
        if (control == name)
            return field;
    // The answer is -1 and not 0, since 0 is a real result for the more-fields label.
    return -1;
}

// Holds labels and check boxes only, no combo boxes. Each control has the same number here as in
// ContextMenuFields, so a changed number must be changed in both tables.
const std::vector<std::pair<const char*, int>>& RenameFieldControls()
{
    static const std::vector<std::pair<const char*, int>> controls = {
        {"lbl_address_phone1", 15},         {"lbl_address_phone2", 16},
        {"lbl_address_fax", 17},            {"lbl_address_mobile", 18},
        {"lbl_address_customerno", 19},     {"lbl_address_vatno", 20},
        {"ch_address_status_new", 21},      {"ch_address_status_mailing", 22},
        {"ch_address_status_active", 23},   {"ch_address_status_mailingonce", 24},
        {"lbl_address_ccard_cardno", 28},   {"lbl_address_ccard_institut", 29},
        {"lbl_address_ccard_valid", 30},    {"lbl_address_bank_account", 31},
        {"lbl_address_bank_code", 32},      {"lbl_address_bank_name", 33},
        {"lbl_address_selfield1", 34},      {"lbl_address_selfield2", 35},
        {"lbl_address_selfield3", 36},      {"lbl_address_freefield1", 37},
        {"lbl_address_freefield2", 38},     {"lbl_address_freefield3", 39},
    };
    return controls;
}

// The inner lists stand in panel order, so panel 3 is panels[2], the card controls. The names must
// match those of the page's controls.
const std::vector<const char*>& PanelControls(int panel)
{
    static const std::vector<std::vector<const char*>> panels = {
        {"ch_address_status_new", "ch_address_status_mailing", "ch_address_status_active",
         "ch_address_status_mailingonce"},
        {"lbl_address_bank_account", "tb_address_bank_account", "lbl_address_bank_code", "tb_address_bank_code",
         "lbl_address_bank_name", "tb_address_bank_name"},
        {"lbl_address_ccard_institut", "cb_address_ccard_institut", "lbl_address_ccard_cardno",
         "tb_address_ccard_cardno", "lbl_address_ccard_valid", "tb_address_ccard_valid", "btn_address_ccard_check"},
        {"lbl_address_freefield1", "tb_address_freefield1", "lbl_address_freefield2", "tb_address_freefield2",
         "lbl_address_selfield1", "cb_address_selfield1"},
        {"lbl_address_selfield2", "cb_address_selfield2", "lbl_address_selfield3", "cb_address_selfield3",
         "lbl_address_freefield3", "tb_address_freefield3"},
    };
    // Gives the function an empty list it can return by reference for an invalid number.
    static const std::vector<const char*> none;
    // The range is tested before the cast, so 0 or a negative panel never turns into a huge index.
    // The limit is the constant and not the size of the list: a higher count needs another inner
    // list here and another tag in PanelCaptionTag.
    return panel >= 1 && panel <= kMoreFieldsPanelCount ? panels[static_cast<std::size_t>(panel - 1)] : none;
}

std::string PanelCaptionTag(int panel)
{
    // Same order as the lists in PanelControls: panel 2 has the bank controls and the tag
    // address_banking.
    static const char* const tags[] = {"address_status", "address_banking", "address_ccard", "address_addfield1",
                                       "address_addfield2"};
    return panel >= 1 && panel <= kMoreFieldsPanelCount ? tags[panel - 1] : "";
}

// For example, lbl_address_fax gives address_fax and ch_address_status_new gives
// address_status_new, while cb_address_title fits neither prefix and gives an empty text.
std::string CaptionTag(std::string_view controlName)
{
    for (std::string_view prefix : {std::string_view("lbl_address_"), std::string_view("ch_address_")})
        if (controlName.size() > prefix.size() && controlName.substr(0, prefix.size()) == prefix)
            return "address_" + std::string(controlName.substr(prefix.size()));
    return {};
}

}  // namespace addresspage

namespace addresspage {

// Reading stops at the first character that is no digit and ignores the rest: " -12abc" gives -12,
// and "abc" gives 0.
int SettingNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // The limit is applied after each digit, so the next multiplication by 10 cannot overflow
        // long long however many digits follow. "99999999999" gives 2147483647, and with a minus
        // sign -2147483647.
        if (value > 2147483647LL)
            value = 2147483647LL;  // a runaway setting stays a valid int
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace addresspage
