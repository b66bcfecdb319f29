// SearchColumns: the column chooser of a result grid. The left list offers the statement's
// columns that the grid does not show, the right one the shown columns in display order; saving
// replaces the grid's user layout with the shown columns (their widths start anew).
#pragma once

#include "search/grid_chooser.h"

class SearchColumns : public GridChooser {
public:
    explicit SearchColumns(ContactServices& services);

    void AddColumn() override;
    void RemoveColumn() override;
    // False (and the dialog stays open) when no column is chosen.
    bool Save() override;
    std::vector<std::string> StoredEntries() const override;

private:
    bool SearchColumns_Create(WObject* source, WEventData* data);
};
