// SyncAccessRights: the window that shows the current user's rights on the server file, one
// row per right with whether it is granted, whether synchronisation needs it and whether it is
// missing. Which rights are needed is told by the UI texts "syncaccessrights_<name>": a right
// whose text begins with "N" is not needed.
#pragma once

#include "platform/forms/wform.h"
#include "syncctl/file_access_rights.h"

#include <optional>
#include <string>
#include <vector>

class ContactServices;
class WCommandButton;
class WGrid;
class WLabel;

// The generated layer: the resource "ID_SyncAccessRights" and its controls.
class __SyncAccessRights_Base : public WDialog {
public:
    __SyncAccessRights_Base();

    WGrid* grid_rights = nullptr;
    WLabel* lbl_explanation = nullptr;
    WCommandButton* btn_close = nullptr;
    WLabel* lbl_filename = nullptr;
    WLabel* lbl_missing = nullptr;
    WCommandButton* btn_refresh = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class SyncAccessRights : public __SyncAccessRights_Base {
public:
    explicit SyncAccessRights(ContactServices& services);
    ~SyncAccessRights() override;

    // Set before Create.
    HFileAccessRights* rights = nullptr;  // not owned
    std::string file_name;
    // The table the caller took from `rights` just before, shown when the window opens instead
    // of a probe of its own: a probe may take its whole time limit.
    std::optional<std::vector<tagHAccessRight>> probed;

    // Runs the window modally over the owner; returns 0.
    int Create(WForm* owner);
    // Runs the probe again and fills the grid; nothing without rights.
    void Refresh();

    // True when the UI text of a right says synchronisation needs it.
    static bool IsRequired(const std::string& requirementText);
    // False for the rights on a folder that synchronisation never uses: the folder the server
    // database lies in (or is made in) is neither deleted nor given new attributes. True for
    // every right on a file.
    static bool IsNeededOfFolder(const tagHAccessRight& right);

private:
    bool SyncAccessRights_Create(WObject* source, WEventData* data);
    bool SyncAccessRights_Destroy(WObject* source, WEventData* data);
    bool SyncAccessRights_User(WObject* source, WEventData* data);
    bool btn_refresh_Click(WObject* source, WEventData* data);
    bool btn_close_Click(WObject* source, WEventData* data);
    // Fills the grid from the table, with the file name and whether a needed right is missing.
    void showTable(const std::vector<tagHAccessRight>& table);
    // Makes the grid and the window tall enough to show every row, as far as the screen has
    // room; the controls below the grid move down with it.
    void fitGridToRows();

    ContactServices& services_;
    bool registered_ = false;
};
