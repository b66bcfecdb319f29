// WGrid: a table of rows and columns with column titles and widths, a current row and a sort
// indicator, filled by code or from a query through the data binding, or, for large unbound
// lists, backed by a source of cell texts that it asks only for the cells it shows. A row
// becoming current, by the user or by code, raises Select; clicks carry the cell (row -1 is the
// title row). Columns without a width of their own share the grid's width (see SetColumnWidth);
// rows are as high as the grid's font needs, and a value its column cuts shows whole as a tip.
// Tab and Shift+Tab leave the grid for the next or previous control, as from any other control.
#pragma once

#include "platform/forms/wcontrol.h"

#include <functional>
#include <string>
#include <vector>

class QTableView;
class WGridModel;

class WGrid : public WControl {
public:
    ~WGrid() override;

    void SetColumnCount(int count);
    int GetColumnCount() const;
    void SetColumnTitle(int column, const std::string& title);
    std::string GetColumnTitle(int column) const;
    // A column of flags shows a tick for the value "1" and nothing for any other; GetCell
    // returns what the cell shows.
    void SetColumnTick(int column, bool on);
    // A width above 0 is the column's own (stored, or dragged by the user) and is kept; 0 makes
    // the column share the grid's width with the other such columns: each gets what its title
    // and values need, and the room left over is shared (wcolumnfit.h). New columns share.
    void SetColumnWidth(int column, int pixels);
    // The width the column has on the screen.
    int GetColumnWidth(int column) const;
    // The width the column was given or the user dragged it to; 0 while it shares the grid's
    // width. What a page stores, so that the next start shares the width anew.
    int GetChosenColumnWidth(int column) const;
    // Whether the grid shows the cell's text cut off (ending in an ellipsis).
    bool IsCellCut(int row, int column) const;
    void SetRowCount(int count);
    int GetRowCount() const;
    void SetCell(int row, int column, const std::string& text);
    std::string GetCell(int row, int column) const;
    void Clear();  // no rows; columns stay

    // While one lives, SetCell tells the view nothing per cell; at its end the view shows the
    // filled cells at once. For filling many rows.
    class BulkFill {
    public:
        explicit BulkFill(WGrid& grid);
        ~BulkFill();
        BulkFill(const BulkFill&) = delete;
        BulkFill& operator=(const BulkFill&) = delete;

    private:
        WGrid& grid_;
    };
    // The model-backed mode of unbound grids: the cells' texts come from the source when the
    // grid shows them; no text is kept per cell. SetRowCount then adds rows at the end or
    // removes them from it without reading the others, and SetCell changes nothing. An empty
    // source returns to the grid's own (empty) cells.
    using CellSource = std::function<std::string(int row, int column)>;
    void SetCellSource(CellSource source);
    // The source's texts changed (a new order, an edit): the shown cells are read again.
    void RefreshCells();

    int GetCurrentRow() const;  // -1 when none
    bool SetCurrentRow(int row);
    // No row is current afterwards; raises no Select.
    void ClearCurrentRow();
    int GetCurrentColumn() const;

    // The sort mark: the title of column c shows " >>" after it (ascending) or " <<" (not
    // ascending); -1 removes it. The mark stays on its column when titles are set anew (a
    // language switch); GetColumnTitle gives the title as shown, with it.
    void SetSortIndicator(int column, bool ascending);
    int GetSortColumn() const { return sortColumn_; }

    // The query columns the grid shows, joined by ";" ("COMPANY;NAME"); empty: all columns.
    void SetColumnList(const std::string& columns) { columnList_ = columns; }
    const std::string& GetColumnList() const { return columnList_; }

    // The height in pixels the grid needs to show that many rows whole, with its title row and
    // frame; for a window that sizes itself to its rows.
    int GetHeightForRows(int rows) const;

    // Called before the Select handlers whenever the current row changes (the binding moves
    // its query there first, so that the handlers read the new row).
    void SetRowFollower(std::function<void(int row)> follower) { follower_ = std::move(follower); }

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
    QWidget* mouseWidget() const override;
    bool widgetEvent(QWidget* target, QEvent* event) override;
    QTableView* table() const;

private:
    void currentRowChanged(int row);
    // Shares the width among the sharing columns now; scheduleFit does so when the view next
    // settles (once the events waiting are handled, before the window paints), so a fill of
    // many cells fits once. Rows added at the end (appendedFrom: the first of them) refit only
    // when the fit would measure one of them; any other change refits.
    void fitColumns();
    void scheduleFit(int appendedFrom = -1);
    // The view's pending layout and the column fit, done together before the grid is painted.
    void settle();
    void fitRowHeight();
    WGridModel* model_ = nullptr;  // owned by the widget
    bool muted_ = false;           // Clear reports no change of row
    std::string columnList_;
    std::function<void(int)> follower_;
    int sortColumn_ = -1;
    int lastRow_ = -1;
    std::vector<int> chosenWidths_;  // by column; 0: the column shares the grid's width
    bool settling_ = false;          // within settle: a fit asked for is done there
    bool fitAll_ = false;            // a change since the last fit other than rows added at the end
    int fitAppendedFrom_ = -1;       // the first row added at the end since the last fit; -1: none
};
