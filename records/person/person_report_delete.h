// PersonReportDelete: the question before a person is deleted. It shows the person's surname,
// first name and number of history entries and lets the user choose whether those entries are
// handed over to the default person of the address or deleted with the person; the hand-over is
// preselected, so Enter never deletes history. A person that no longer exists, or the default
// person of its address, is refused with a message and end value 0. The dialog writes nothing.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"

#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WOptionButton;

// The generated layer: the dialog resource "ID_PersonReportDelete", its controls and query.
class __PersonReportDelete_Base : public WDialog {
public:
    __PersonReportDelete_Base();

    WLabel* lbl_perrepdel_info = nullptr;
    WOptionButton* rb_perrepdel_delete = nullptr;
    WOptionButton* rb_perrepdel_update = nullptr;
    WCommandButton* btn_perrepdel_ok = nullptr;
    WCommandButton* btn_perrepdel_cancel = nullptr;
    WLabel* lbl_perrepdel_surname = nullptr;
    WLabel* lbl_perrepdel_firstname = nullptr;
    WLabel* lbl_perrepdel_countrep = nullptr;
    WLabel* lbl_prerepdel_surname_db = nullptr;
    WLabel* lbl_perrepdel_firstname_db = nullptr;
    WLabel* lbl_perrepdel_countrep_db = nullptr;
    WQuery query_perrepdel;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class PersonReportDelete : public __PersonReportDelete_Base {
public:
    explicit PersonReportDelete(ContactServices& services);

    int personId = 0;
    // Set by OK: true when the entries are to be deleted, false when they are handed over.
    bool deleteReports = false;

    // Runs the dialog modally; 1 for OK, 0 otherwise.
    int Create(WForm* owner);

private:
    bool PersonReportDelete_Create(WObject* source, WEventData* data);
    bool PersonReportDelete_Destroy(WObject* source, WEventData* data);
    bool btn_perrepdel_ok_Click(WObject* source, WEventData* data);
    bool btn_perrepdel_cancel_Click(WObject* source, WEventData* data);

    ContactServices& services_;
};
