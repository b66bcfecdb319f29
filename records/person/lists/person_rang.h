// PersonRang: the modal editor of the persons' ranks, each a value that orders the list and a
// text. The ranks and their writes are rank_list.h.
#pragma once

#include "records/person/lists/core/rank_list.h"

#include "platform/forms/wform.h"

#include <cstdint>
#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WListBox;
class WTextBox;

// The generated layer: the dialog resource "ID_PersonRang" and its controls.
class __PersonRang_Base : public WDialog {
public:
    __PersonRang_Base();

    WTextBox* lbl_lbset_intention = nullptr;
    WTextBox* tb_lbset = nullptr;
    WTextBox* tb_lbset_description = nullptr;
    WListBox* lb_lbset = nullptr;
    WLabel* lbl_lbset_description = nullptr;
    WCommandButton* btn_lbset_add = nullptr;
    WCommandButton* btn_lbset_modify = nullptr;
    WCommandButton* btn_lbset_delete = nullptr;
    WCommandButton* btn_Close = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class PersonRang : public __PersonRang_Base {
public:
    explicit PersonRang(ContactServices& services);

    std::string lbset_key = "rang";

    // Runs the dialog modally over the owner; the end value is 0.
    int Create(WForm* owner);
    std::int64_t SelectedId() const { return lbset_id; }

    bool tb_lbset_Change(WObject* source, WEventData* data);
    bool lb_lbset_Change(WObject* source, WEventData* data);
    bool btn_lbset_add_Click(WObject* source, WEventData* data);
    bool btn_lbset_modify_Click(WObject* source, WEventData* data);
    bool btn_lbset_delete_Click(WObject* source, WEventData* data);
    bool btn_Close_Click(WObject* source, WEventData* data);

private:
    bool PersonRang_Create(WObject* source, WEventData* data);
    bool PersonRang_Destroy(WObject* source, WEventData* data);
    void RefreshList();
    // The list read again after a write was tried; a refused entry stays in the boxes.
    void refreshAfterWrite(listscore::Outcome outcome);
    void enableEditing(bool on);

    ContactServices& services_;
    listscore::RankListEditor editor_;
    bool administrator_ = false;
    int lbset_index = -1;
    std::int64_t lbset_id = 0;
};
