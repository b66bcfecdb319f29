// GrantAddressDialog: the modal choice of the user who becomes the owner of the granted
// addresses, showing that user's groups; and the grant command of the main window, which runs
// the two grant dialogs and hands the choice to the search page's grant operation.
#pragma once

#include "platform/forms/wform.h"

#include <cstdint>
#include <functional>
#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WListBox;
class WTextBox;

// The generated layer: the dialog resource "ID_GrantAddressDialog" and its controls.
class __GrantAddressDialog_Base : public WDialog {
public:
    __GrantAddressDialog_Base();

    WLabel* lbl_info = nullptr;
    WLabel* lbl_users = nullptr;
    WListBox* lb_users = nullptr;
    WLabel* lbl_user = nullptr;
    WTextBox* tb_user = nullptr;
    WLabel* lbl_groups = nullptr;
    WListBox* lb_groups = nullptr;
    WCommandButton* btn_ok = nullptr;
    WCommandButton* btn_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class GrantAddressDialog : public __GrantAddressDialog_Base {
public:
    explicit GrantAddressDialog(ContactServices& services);

    // On entry UserName may name the user to preselect; on exit both hold the chosen user.
    std::int32_t UserId = 0;
    std::string UserName;

    // Runs the dialog modally over the owner; 1 when a user was chosen and confirmed, else 0.
    int Create(WForm* owner);

    bool lb_users_SelectionChanged(WObject* source, WEventData* data);
    bool btn_ok_Click(WObject* source, WEventData* data);
    bool btn_cancel_Click(WObject* source, WEventData* data);

private:
    bool GrantAddressDialog_Create(WObject* source, WEventData* data);
    bool GrantAddressDialog_Destroy(WObject* source, WEventData* data);

    ContactServices& services_;
    std::string groupsStatement_;
};

// The grant operation of the search page: the address id (0: every address found) and the
// new owner with the name the dialog shows; true when it wrote the change.
using GrantOperation = std::function<bool(std::int32_t addressId, std::int32_t userId, const std::string& userName)>;

// How the grant command ended.
enum class GrantOutcome {
    Granted,
    Failed,          // the grant operation wrote nothing
    ScopeCancelled,  // the choice between the current address and every one found
    OwnerCancelled,  // the choice of the new owner
    NoAddress,       // a single grant without a current address
};

// The main window's grant command. offerAllFound: the search page is current and the user is an
// administrator, so the first dialog asks between the current address and the resultCount
// found ones. Then the user is chosen and grant is called.
GrantOutcome RunGrantAddress(WForm* owner, ContactServices& services, bool offerAllFound, std::int32_t resultCount,
                             const GrantOperation& grant);
