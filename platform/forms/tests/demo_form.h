// A small form written the way generated bases are: a control table with labels, text boxes,
// a combo box, a check box and buttons placed in dialog units, with resize rules.
#pragma once

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

// The constructor only names the form, stores its resource and registers a handler. The control
// pointers stay null until the Create event has run CreateChildren, so a test may touch them only
// after Create().
class DemoForm : public WForm {
public:
    WLabel* lbl_name = nullptr;
    WTextBox* tb_name = nullptr;
    WLabel* lbl_city = nullptr;
    WTextBox* tb_city = nullptr;
    WComboBox* cb_country = nullptr;
    WCheckBox* ch_private = nullptr;
    WMaskedTextBox* tb_valid = nullptr;
    WTextBox* tb_info = nullptr;
    WCommandButton* btn_ok = nullptr;
    WCommandButton* btn_cancel = nullptr;
    // Counts the runs of CreateChildren, so that a test can tell whether and how often the Create
    // event reached the form.
    int createCalls = 0;

    DemoForm() {
        SetName("DemoForm");
        SetFormResource({"Demo", {10, 10, 220, 130}, "8.MS Sans Serif", false, true});
        // Must be registered before Create() is called, since that is when the event is raised.
        AddEventHandler(WEvent::Create, this, &DemoForm::CreateChildren);
    }

    // Ids deliberately out of table order, so that the tab order must come from the ids.
    static std::vector<WControlEntry> Table(DemoForm& f) {
        // Each slot refers to a member of the form passed in, so the table is good only for that
        // one instance. The OK button stands first but has id 120: ordered by id it comes after
        // tb_info (108) and just before btn_cancel (121).
        return {
            {.slot = W_MEMBER(f.btn_ok), .id = 120, .rect = {110, 110, 50, 14}, .style = WStyle::DefaultButton,
             .text = "&OK", .resize = {100, 100, 0, 0}},
            {.slot = W_MEMBER(f.lbl_name), .id = 101, .rect = {7, 9, 40, 8}, .text = "Name:"},
            {.slot = W_MEMBER(f.tb_name), .id = 102, .rect = {50, 7, 160, 12},
             .binding = {"Demo::query", "NAME", {"name", "0"}}, .textLimit = 20, .resize = {0, 0, 100, 0}},
            {.slot = W_MEMBER(f.lbl_city), .id = 103, .rect = {7, 25, 40, 8}, .text = "City:"},
            {.slot = W_MEMBER(f.tb_city), .id = 104, .rect = {50, 23, 100, 12},
             .binding = {"Demo::query", "CITY", {"city", "1"}}, .resize = {0, 0, 50, 0}},
            {.slot = W_MEMBER(f.cb_country), .id = 105, .rect = {155, 23, 55, 60},
             .binding = {"Demo::query", "CCODEID", {"ccodeid", "0"}}, .listQuery = "Demo::countries",
             .listColumns = "CCODEID;CODE", .resize = {50, 0, 50, 0}},
            {.slot = W_MEMBER(f.ch_private), .id = 106, .rect = {50, 40, 80, 10}, .text = "Private",
             .binding = {"Demo::query", "PRIVATE", {"private", "0"}}},
            {.slot = W_MEMBER(f.tb_valid), .id = 107, .rect = {155, 40, 40, 12},
             .binding = {"Demo::query", "CCARDVALID", {"ccardvalid", "0"}}, .mask = "##\\/##"},
            {.slot = W_MEMBER(f.tb_info), .id = 108, .rect = {7, 56, 203, 48}, .style = WStyle::MultiLine,
             .font = "8.Arial", .resize = {0, 0, 100, 100}},
            {.slot = W_MEMBER(f.btn_cancel), .id = 121, .rect = {163, 110, 50, 14}, .text = "&Cancel",
             .resize = {100, 100, 0, 0}},
        };
    }

    // Passes its own form to Table, so that CreateControls fills this object's pointers. The count
    // goes up before any control is made.
    bool CreateChildren(WObject*, WEventData*) {
        ++createCalls;
        CreateControls(this, Table(*this));
        return false;
    }
};
