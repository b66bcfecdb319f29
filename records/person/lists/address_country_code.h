// AddressCountryCode: the modal editor of the countries and of the default country that new
// addresses get. The countries, their writes and the default are country_list.h.
#pragma once

#include "records/person/lists/core/country_list.h"

#include "platform/forms/wform.h"

#include <cstdint>
#include <string>

class ContactServices;
class WCheckBox;
class WCommandButton;
class WLabel;
class WListBox;
class WTextBox;

// The generated layer: the dialog resource "ID_AddressCountryCode" and its controls.
class __AddressCountryCode_Base : public WDialog {
public:
    __AddressCountryCode_Base();

    WListBox* lb_lbset = nullptr;
    WLabel* lbl_lbset_country_code = nullptr;
    WTextBox* tb_lbset_country_code = nullptr;
    WLabel* lbl_lbset_country_name = nullptr;
    WTextBox* tb_lbset_country_name = nullptr;
    WCommandButton* btn_lbset_add = nullptr;
    WCommandButton* btn_lbset_modify = nullptr;
    WCommandButton* btn_lbset_delete = nullptr;
    WCommandButton* btn_lbset_close = nullptr;
    WTextBox* lbl_lbset_intention = nullptr;
    WCheckBox* ch_lbset_ccode_default = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class AddressCountryCode : public __AddressCountryCode_Base {
public:
    explicit AddressCountryCode(ContactServices& services);

    // Runs the dialog modally over the owner; the end value is 0.
    int Create(WForm* owner);
    std::int64_t SelectedId() const { return lbset_id; }
    const std::string& DefaultCopy() const { return lbset_default; }

    bool lb_lbset_Change(WObject* source, WEventData* data);
    bool tb_lbset_Change(WObject* source, WEventData* data);
    bool btn_lbset_add_Click(WObject* source, WEventData* data);
    bool btn_lbset_modify_Click(WObject* source, WEventData* data);
    bool btn_lbset_delete_Click(WObject* source, WEventData* data);
    bool ch_lbset_ccode_default_Click(WObject* source, WEventData* data);
    bool btn_lbset_close_Click(WObject* source, WEventData* data);

private:
    bool AddressCountryCode_Create(WObject* source, WEventData* data);
    bool AddressCountryCode_Close(WObject* source, WEventData* data);
    bool AddressCountryCode_Destroy(WObject* source, WEventData* data);
    void RefreshList();
    void CheckDefaultCountryCode();
    // The list read again after a write was tried; true when it was refused and its entry stays
    // in the boxes.
    bool refreshAfterWrite(listscore::Outcome outcome);
    void enableEditing(bool on);

    ContactServices& services_;
    listscore::CountryListEditor editor_;
    std::int64_t lbset_id = 0;
    int lbset_index = -1;
    std::string lbset_default;
};
