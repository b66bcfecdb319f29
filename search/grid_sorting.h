// GridSorting: the sort chooser of a result grid. The right list holds the sort columns, most
// significant first, each a column's heading followed by " ASC" or " DESC" (stored with the
// result-column name instead of the heading); saving replaces
// the grid's sort entries, from which its owner builds the ORDER BY clause.
#pragma once

#include "search/grid_chooser.h"

class GridSorting : public GridChooser {
public:
    explicit GridSorting(ContactServices& services);

    WCommandButton* btn_asc = nullptr;
    WCommandButton* btn_desc = nullptr;

    void AddColumn() override;
    void RemoveColumn() override;
    void SetAscending();
    void SetDescending();
    // More than two sort columns are asked about first; false when nothing was written.
    bool Save() override;
    std::vector<std::string> StoredEntries() const override;

private:
    // "ASC" or "DESC" at the end of an entry (any case), else nothing.
    static std::string EntryDirection(const std::string& entry);
    bool GridSorting_Create(WObject* source, WEventData* data);
    bool btn_asc_Click(WObject* source, WEventData* data);
    bool btn_desc_Click(WObject* source, WEventData* data);
    void SetDirection(const std::string& direction);
};
