// DetailDialog1: the modal editor of one lookup list, chosen by its list key ("area", "type",
// ...). The variants DetailDialog2 (interest), DetailDialog3 (size), DetailDialog4 (branch, with
// its number box), DetailDialog5 (groups) and DetailDialogTitle (with the letter title) are the
// same window; what differs is in the list's kind (list_editor.h).
#pragma once

#include "records/person/lists/core/list_editor.h"

#include "platform/forms/wform.h"

#include <cstdint>
#include <optional>
#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WListBox;
class WPictureButton;
class WTextBox;

// The generated layer: the dialog resource and its controls. The number box exists for
// branches, the letter-title controls for titles.
class __DetailDialog1_Base : public WDialog {
public:
    __DetailDialog1_Base(const char* className, std::string key);

    WTextBox* tb_lbset = nullptr;
    WListBox* lb_lbset = nullptr;
    WCommandButton* btn_lbset_add = nullptr;
    WCommandButton* btn_lbset_modify = nullptr;
    WCommandButton* btn_lbset_delete = nullptr;
    WCommandButton* btn_lbset_close = nullptr;
    WTextBox* lbl_lbset_intention = nullptr;
    WTextBox* tb_lbset_no = nullptr;
    WPictureButton* btn_lbset_copy = nullptr;
    WLabel* lbl_lbset_salutaddress = nullptr;
    WTextBox* tb_lbset_salutletter = nullptr;
    WLabel* lbl_lbset_salutletter = nullptr;

    std::string lbset_key;  // set by the opener before Create

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class DetailDialog1 : public __DetailDialog1_Base {
public:
    DetailDialog1(ContactServices& services, std::string key, const char* className = "DetailDialog1");

    // Runs the dialog modally over the owner; the end value is 0.
    int Create(WForm* owner);

    std::int64_t SelectedId() const { return lbset_id; }

    bool tb_lbset_Change(WObject* source, WEventData* data);
    bool lb_lbset_Change(WObject* source, WEventData* data);
    bool btn_lbset_add_Click(WObject* source, WEventData* data);
    bool btn_lbset_modify_Click(WObject* source, WEventData* data);
    bool btn_lbset_delete_Click(WObject* source, WEventData* data);
    bool btn_lbset_close_Click(WObject* source, WEventData* data);
    bool btn_lbset_copy_Click(WObject* source, WEventData* data);

private:
    bool DetailDialog1_Create(WObject* source, WEventData* data);
    bool DetailDialog1_Destroy(WObject* source, WEventData* data);
    void RefreshList();
    void enableEditing(bool on);
    listscore::EntryInput input() const;
    void afterWrite(listscore::Outcome outcome, std::int64_t id);

    ContactServices& services_;
    std::optional<listscore::LookupListEditor> editor_;
    bool administrator_ = false;
    int lbset_index = 0;
    std::int64_t lbset_id = 0;
};

class DetailDialog2 : public DetailDialog1 {
public:
    explicit DetailDialog2(ContactServices& services) : DetailDialog1(services, "interest", "DetailDialog2") {}
};
class DetailDialog3 : public DetailDialog1 {
public:
    explicit DetailDialog3(ContactServices& services) : DetailDialog1(services, "size", "DetailDialog3") {}
};
class DetailDialog4 : public DetailDialog1 {
public:
    explicit DetailDialog4(ContactServices& services) : DetailDialog1(services, "branch", "DetailDialog4") {}
};
class DetailDialog5 : public DetailDialog1 {
public:
    explicit DetailDialog5(ContactServices& services) : DetailDialog1(services, "groups", "DetailDialog5") {}
};
class DetailDialogTitle : public DetailDialog1 {
public:
    explicit DetailDialogTitle(ContactServices& services) : DetailDialog1(services, "title", "DetailDialogTitle") {}
};
