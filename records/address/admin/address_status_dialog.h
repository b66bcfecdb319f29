// AddressStatus: the modal dialog that sets or resets one status flag for all addresses or for
// the addresses of the current search, showing the counts before and after. The counts and the
// statements are status_flags.h; the change goes through the main window's write path.
#pragma once

#include "records/address/admin/status_flags.h"

#include "platform/forms/wform.h"

#include <cstdint>
#include <string>
#include <vector>

class ContactServices;
class WCommandButton;
class WLabel;
class WOptionButton;
class WTextBox;

// The generated layer: the dialog resource "ID_AddressStatus" and its controls.
class __AddressStatus_Base : public WDialog {
public:
    __AddressStatus_Base();

    WLabel* lbl_addrstat_info = nullptr;
    WLabel* lbl_addrstat_field = nullptr;
    WLabel* lbl_addrstat_all = nullptr;
    WLabel* lbl_addrstat_all_set = nullptr;
    WLabel* lbl_addrstat_all_reset = nullptr;
    WTextBox* tb_addrstat_all = nullptr;
    WTextBox* tb_addrstat_all_set = nullptr;
    WTextBox* tb_addrstat_all_reset = nullptr;
    WLabel* lbl_addrstat_selected = nullptr;
    WLabel* lbl_addrstat_selected_set = nullptr;
    WLabel* lbl_addrstat_selected_reset = nullptr;
    WTextBox* tb_addrstat_selected = nullptr;
    WTextBox* tb_addrstat_selected_set = nullptr;
    WTextBox* tb_addrstat_selected_reset = nullptr;
    WLabel* lbl_addrstat_fieldname = nullptr;
    WOptionButton* rb_addrstat_nochange = nullptr;
    WOptionButton* rb_addrstat_all_reset = nullptr;
    WOptionButton* rb_addrstat_all_set = nullptr;
    WOptionButton* rb_addrstat_selected_reset = nullptr;
    WOptionButton* rb_addrstat_selected_set = nullptr;
    WCommandButton* btn_addrstat_execute = nullptr;
    WCommandButton* btn_addrstat_close = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class AddressStatus : public __AddressStatus_Base {
public:
    explicit AddressStatus(ContactServices& services);

    std::string DisplayName;  // the flag's name as the dialog shows it
    std::string ColumnName;   // the flag's column of ADDRESS

    // Keeps a copy of the search result's ids (the list ends at its first 0); null: none.
    bool SetSearchResultSet(const std::int32_t* ids);
    // Runs the dialog modally over the owner; the end value is 0.
    int Create(WForm* owner);
    // Recounts and shows the counts; marks "no change".
    void Update();

    bool btn_addrstat_execute_Click(WObject* source, WEventData* data);
    bool btn_addrstat_close_Click(WObject* source, WEventData* data);

private:
    bool AddressStatus_Create(WObject* source, WEventData* data);
    addressadmin::StatusChange chosenChange() const;

    ContactServices& services_;
    std::string templateAllReset_;
    std::string templateAllSet_;
    std::string templateSelectedReset_;
    std::string templateSelectedSet_;
    addressadmin::StatusCounts counts_;
    std::vector<std::int32_t> ids_;
};

// A status command of the main window: the dialog for one flag's column ("statusnew", ...)
// over the search result's ids (ending with 0, or null).
void RunAddressStatus(WForm* owner, ContactServices& services, const std::string& columnName,
                      const std::int32_t* searchResultIds);
