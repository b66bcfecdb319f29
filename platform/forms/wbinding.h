// Data binding, display only: a query's current row shown in the controls bound to it (a text
// box shows the column's text, a combo box selects the entry whose value equals it, a check
// box is checked for "1"), combo lists filled from list queries ("VALUECOLUMN;SHOWNCOLUMN",
// then ListFilled, 113), and grids filled from a query. Nothing here ever writes to a query.
#pragma once

#include <string>

class WComboBox;
class WForm;
class WGrid;
class WQuery;

// Shows the query's current row (or empty values, when it stands on no row) in every control
// of the form whose data source is the query's name; a combo box shows its empty entry (value
// empty or 0) for a column without a value. Returns how many controls it set.
int ShowQueryRow(WForm* form, const WQuery& query);

// Refills the combo box from every row of the query: the first list column gives an entry's
// value, the second its text. The box keeps the selection of its former value. Raises
// ListFilled. False when a list column is not in the query's result.
bool FillComboFromQuery(WComboBox* combo, WQuery& query, const std::string& listColumns);
// Fills every combo box of the form whose list source is the query's name; returns how many.
int FillBoundLists(WForm* form, WQuery& query);

// Fills the grid with the query's rows: the grid's column list names the columns shown (all
// columns when it is empty) and gives the titles. Selecting a grid row moves the query there
// before the grid's Select handlers run, so the query must live as long as the grid shows its
// rows. The query's cursor is put back where it stood.
bool FillGridFromQuery(WGrid* grid, WQuery& query);
// The same view of the query's rows without copying them: the grid (in its model-backed mode)
// reads the texts of the cells it shows from the query's held result, for large results. The
// grid shows what the query holds, so the query is shown again after every Open.
bool ShowQueryInGrid(WGrid* grid, WQuery& query);
