// KontaktUser: the modal form in which an administrator keeps the users of the shared
// database — adds, changes and deletes users, sets their passwords and rights and their group
// memberships. The rules and statements are appadmin::UserAdministration; every write goes
// through the main window's write path.
#pragma once

#include "app/admin/user_admin.h"

#include "platform/forms/wform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ContactServices;
class WCheckBox;
class WCommandButton;
class WFrame;
class WLabel;
class WListBox;
class WTextBox;

// The generated layer: the dialog resource "ID_KontaktUser" and its controls.
class __KontaktUser_Base : public WDialog {
public:
    __KontaktUser_Base();

    WLabel* lbl_user_seluser = nullptr;
    WListBox* lb_username = nullptr;
    WCommandButton* btn_user_add = nullptr;
    WCommandButton* btn_user_modify = nullptr;
    WCommandButton* btn_user_delete = nullptr;
    WCommandButton* btn_user_groups = nullptr;
    WCommandButton* btn_user_close = nullptr;
    WLabel* lbl_user_username = nullptr;
    WTextBox* tb_user_username = nullptr;
    WLabel* lbl_user_password = nullptr;
    WTextBox* tb_user_password = nullptr;
    WLabel* lbl_user_password_confirm = nullptr;
    WTextBox* tb_user_password_confirm = nullptr;
    WFrame* gb_user_rightsown = nullptr;
    WCheckBox* cb_user_rightsownread = nullptr;
    WCheckBox* cb_user_rightsownedit = nullptr;
    WCheckBox* cb_user_rightsowncreate = nullptr;
    WCheckBox* cb_user_rightsowndelete = nullptr;
    WFrame* gb_user_rightsgroup = nullptr;
    WCheckBox* cb_user_rightsgroupread = nullptr;
    WCheckBox* cb_user_rightsgroupedit = nullptr;
    WCheckBox* cb_user_rightsgroupdelete = nullptr;
    WFrame* gb_user_rightsall = nullptr;
    WCheckBox* cb_user_rightsallread = nullptr;
    WCheckBox* cb_user_rightsalledit = nullptr;
    WCheckBox* cb_user_rightsalldelete = nullptr;
    WLabel* lbl_user_group_avail = nullptr;
    WListBox* lb_user_groups_avail = nullptr;
    WLabel* lbl_user_group_member = nullptr;
    WListBox* lb_user_group_member = nullptr;
    WCommandButton* btn_user_addgroup = nullptr;
    WCommandButton* btn_user_remgroup = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class KontaktUser : public __KontaktUser_Base {
public:
    explicit KontaktUser(ContactServices& services);

    // The main window's command that edits the list "groups", run by btn_user_groups over
    // the form it is given.
    std::function<void(WForm* owner)> EditGroupsCommand;

    // Runs the form modally over the owner; the result is 0.
    int Create(WForm* owner);

    // The selected user's id (0: none) and whether the form holds unsaved changes.
    std::int32_t GetSelectedUserId() const { return selectedUserId_; }
    bool HasUnsavedChanges() const { return unsaved_; }

    bool lb_username_SelectionChanged(WObject* source, WEventData* data);
    bool btn_user_add_Click(WObject* source, WEventData* data);
    bool btn_user_modify_Click(WObject* source, WEventData* data);
    bool btn_user_delete_Click(WObject* source, WEventData* data);
    bool btn_user_groups_Click(WObject* source, WEventData* data);
    bool btn_user_close_Click(WObject* source, WEventData* data);
    bool btn_user_addgroup_Click(WObject* source, WEventData* data);
    bool btn_user_remgroup_Click(WObject* source, WEventData* data);

private:
    bool KontaktUser_Create(WObject* source, WEventData* data);
    bool KontaktUser_Destroy(WObject* source, WEventData* data);
    bool nameChanged(WObject* source, WEventData* data);
    bool rightsOrPasswordChanged(WObject* source, WEventData* data);

    std::array<WCheckBox*, appadmin::kUserRightCount> rightBoxes() const;
    appadmin::UserAdministration administration() const;
    appadmin::UserInput typedInput() const;
    const appadmin::UserRecord* selectedUser() const;
    // Reads the users again and loads the entry at the remembered position.
    void reloadList();
    // Shows the user of the list's selected entry; false when the list has no such user.
    bool loadSelectedUser();
    void refillGroups();
    void modifyUser();
    void message(const std::string& textTag);
    int ask(const std::string& text);

    ContactServices& services_;
    std::vector<appadmin::UserRecord> users_;
    std::string editedName_;
    int position_ = 0;
    std::int32_t selectedUserId_ = 0;
    bool unsaved_ = false;
    bool loading_ = false;  // the form's own filling of the boxes is no edit
};

// The main window's user administration command; editGroups is its "groups" list command.
int RunKontaktUser(WForm* owner, ContactServices& services, std::function<void(WForm* owner)> editGroups = {});
