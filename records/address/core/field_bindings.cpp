// The table of the address page's saving controls.
#include "records/address/core/field_bindings.h"

namespace addresscore {

// Maps the address page's controls to the columns they save. The table is built on first use and
// then shared, and the lookup returns pointers into it. Building a binding from layout texts is
// independent of the table: the column is copied as given and not checked here, because the
// statement builders refuse a column that is not a plain identifier.
FieldBinding BindingFromTexts(std::string_view personMark, std::string_view column) {
    // Exactly "1" selects the person row; "01", "true" or an empty mark gives an ADDRESS column.
    return FieldBinding{std::string(column), personMark == "1"};
}

const std::vector<AddressPageField>& AddressPageFields() {
    using K = ControlKind;
    // A const local static is built once, even when threads race to the first call, and its
    // entries keep their addresses until the program ends. Column names cannot be derived from
    // control names: tb_address_pobox saves postbox, and cb_address_LKZ saves ccodeid. The last
    // member decides the table: city belongs to ADDRESS, while email, titleid and refid belong to
    // PERSON. A wrong flag would send the save to the other table.
    static const std::vector<AddressPageField> fields = {
        {"tb_address_addressline2", K::TextBox, "addressline2", false},
        {"tb_address_bank_account", K::TextBox, "bank_account", false},
        {"tb_address_bank_code", K::TextBox, "bank_code", false},
        {"tb_address_bank_name", K::TextBox, "bank_name", false},
        {"tb_address_ccard_cardno", K::TextBox, "ccardnumber", false},
        {"tb_address_ccard_valid", K::TextBox, "ccardvalid", false},
        {"tb_address_city", K::TextBox, "city", false},
        {"tb_address_companyname", K::TextBox, "companyname", false},
        {"tb_address_county", K::TextBox, "county", false},
        {"tb_address_vatno", K::TextBox, "vatno", false},
        {"tb_address_customerno", K::TextBox, "customerno", false},
        {"tb_address_email", K::TextBox, "email", true},
        {"tb_address_fax", K::TextBox, "fax", true},
        {"tb_address_firstname", K::TextBox, "firstname", true},
        {"tb_address_freefield1", K::TextBox, "freefield1", false},
        {"tb_address_freefield2", K::TextBox, "freefield2", false},
        {"tb_address_freefield3", K::TextBox, "freefield3", false},
        {"tb_address_info", K::TextBox, "info", false},
        {"tb_address_mobile", K::TextBox, "mobile", true},
        {"tb_address_phone1", K::TextBox, "phone1", true},
        {"tb_address_phone2", K::TextBox, "phone2", true},
        {"tb_address_pobox", K::TextBox, "postbox", false},
        {"tb_address_saluttext", K::TextBox, "saluttext", true},
        {"tb_address_street", K::TextBox, "street", false},
        {"tb_address_surname", K::TextBox, "surname", true},
        {"tb_address_www", K::TextBox, "www", false},
        {"tb_address_ZIP", K::TextBox, "zip_street", false},
        {"tb_address_zip_pobox", K::TextBox, "zip_postbox", false},
        {"cb_address_abc", K::ComboBox, "abc_id", false},
        {"cb_address_area", K::ComboBox, "areaid", false},
        {"cb_address_branch", K::ComboBox, "branchid", false},
        {"cb_address_category", K::ComboBox, "categoryid", false},
        {"cb_address_ccard_institut", K::ComboBox, "ccard_institut_id", false},
        {"cb_address_companysize", K::ComboBox, "sizeid", false},
        {"cb_address_headquarter", K::ComboBox, "headquarterid", false},
        {"cb_address_interest1", K::ComboBox, "interestgroupid1", false},
        {"cb_address_interest2", K::ComboBox, "interestgroupid2", false},
        {"cb_address_LKZ", K::ComboBox, "ccodeid", false},
        {"cb_address_salutation", K::ComboBox, "refid", true},
        {"cb_address_selfield1", K::ComboBox, "addr_freeselection1_id", false},
        {"cb_address_selfield2", K::ComboBox, "addr_freeselection2_id", false},
        {"cb_address_selfield3", K::ComboBox, "addr_freeselection3_id", false},
        {"cb_address_title", K::ComboBox, "titleid", true},
        {"cb_address_type", K::ComboBox, "typeid", false},
        {"ch_address_private", K::CheckBox, "private", false},
        {"ch_address_status_active", K::CheckBox, "statusactive", false},
        {"ch_address_status_mailing", K::CheckBox, "STATUSMAILING", false},
        {"ch_address_status_mailingonce", K::CheckBox, "statusmailingonce", false},
        {"ch_address_status_new", K::CheckBox, "STATUSNEW", false},
    };
    return fields;
}

const AddressPageField* FindAddressPageField(std::string_view control) {
    // The loop variable has to be a reference, since its address is returned; a copy would leave
    // the caller with a dangling pointer. The comparison is by content and case, so
    // "tb_address_zip" finds nothing while "tb_address_ZIP" does.
    for (const AddressPageField& field : AddressPageFields())
        if (control == field.control)
            return &field;
    return nullptr;
}

}  // namespace addresscore
