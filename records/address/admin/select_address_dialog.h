// SelectAddress: the modal address picker. A grid lists the addresses of the configured
// statement (UI text "seladr_sql"), typing letters jumps to the next row whose value in the
// current column begins with them, and the end value is the chosen address id (0: none).
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "platform/forms/wtimer.h"

#include <string>

class ContactServices;
class WCommandButton;
class WGrid;
class WLabel;

// The generated layer: the dialog resource "ID_SelectAddress", its controls, query and timer.
class __SelectAddress_Base : public WDialog {
public:
    __SelectAddress_Base();

    WLabel* lbl_seladr_info = nullptr;
    WGrid* grid_seladr = nullptr;
    WCommandButton* btn_seladr_ok = nullptr;
    WCommandButton* btn_seladr_cancel = nullptr;
    WQuery query_seladr;
    WTimer timer_seladr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class SelectAddress : public __SelectAddress_Base {
public:
    SelectAddress();

    ContactServices* MainWindow = nullptr;  // receives the log lines; null: nothing is logged
    std::string CaptionText;
    std::string InfoText;
    std::string SqlSuffix;  // appended to the statement when not empty

    // Runs the dialog modally over the owner; the chosen address id, or 0.
    int Create(WForm* owner);
    // Lays the grid out for the columns of the query's current statement.
    void UpdateGrid();
    const std::string& GetTypeAheadText() const { return typeAhead_; }

    bool grid_seladr_KeyDown(WObject* source, WEventData* data);
    // The type-ahead search, one second after the last keystroke.
    bool timer_seladr_Timer(WObject* source, WEventData* data);
    bool btn_seladr_ok_Click(WObject* source, WEventData* data);
    bool btn_seladr_cancel_Click(WObject* source, WEventData* data);

private:
    bool SelectAddress_Create(WObject* source, WEventData* data);
    bool SelectAddress_Destroy(WObject* source, WEventData* data);
    bool SelectAddress_Size(WObject* source, WEventData* data);
    void log(const std::string& text, int level) const;
    void sizeColumns();

    std::string typeAhead_;
};

// Opens the picker with its caption and information text (the person page passes the UI texts
// "person_move_caption" and "person_move_info"); the chosen address id, or 0.
int RunSelectAddress(WForm* owner, ContactServices& services, const std::string& captionText,
                     const std::string& infoText, const std::string& sqlSuffix = {});
