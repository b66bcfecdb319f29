// GrantAllSingleAdressDialog: the modal question of the grant command whether the current
// address or every address the search found goes to another user. Its end value is
// kGrantAllFound, kGrantCurrentAddress or kGrantCancelled (grant_queries.h).
#pragma once

#include "platform/forms/wform.h"
#include "records/address/admin/grant_queries.h"

#include <cstdint>

class ContactServices;
class WCommandButton;
class WLabel;
class WOptionButton;

// The generated layer: the dialog resource "ID_GrantAllSingleAdressDialog" and its controls.
class __GrantAllSingleAdressDialog_Base : public WDialog {
public:
    __GrantAllSingleAdressDialog_Base();

    WLabel* lbl_info = nullptr;
    WOptionButton* rb_selected = nullptr;
    WOptionButton* rb_all = nullptr;
    WCommandButton* btn_ok = nullptr;
    WCommandButton* btn_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class GrantAllSingleAdressDialog : public __GrantAllSingleAdressDialog_Base {
public:
    explicit GrantAllSingleAdressDialog(ContactServices& services);

    // The number of addresses the search found; -1 until set.
    std::int32_t ResultCount = -1;
    bool SetResultCount(std::int32_t count);

    // Runs the dialog modally over the owner; the end value as above (0 also for a close box).
    int Create(WForm* owner);

    bool btn_ok_Click(WObject* source, WEventData* data);
    bool btn_cancel_Click(WObject* source, WEventData* data);

private:
    bool GrantAllSingleAdressDialog_Create(WObject* source, WEventData* data);
    bool GrantAllSingleAdressDialog_Destroy(WObject* source, WEventData* data);

    ContactServices& services_;
};
