// The table model behind WGrid: column titles, and either the grid's own cells (one text per
// cell set by code, no item object) or, in the model-backed mode of unbound grids, a source the
// grid asks for the texts of the cells it shows. A source's row is read whole, once, when the
// grid first asks for one of its cells, and its texts are held for the rows asked for lately
// (those shown and those the column fit measures), so that painting, fitting and tips answer
// from texts held as a plain table model holds them.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class WGridModel : public QAbstractTableModel {
public:
    using CellSource = std::function<std::string(int row, int column)>;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows are added at the end or removed from it; the others keep their cells.
    void setRows(int count);
    void setColumns(int count);
    void setTitle(int column, const QString& title);
    // The title as set, without the sort mark; and as shown, with it.
    QString title(int column) const;
    QString shownTitle(int column) const;
    // The mark shown after the title of one column (-1: none); a new title keeps it.
    void setSortMark(int column, const QString& mark);
    void setCell(int row, int column, const QString& text);
    // The text the cell shows: its value, or a tick for "1" in a column of flags.
    QString cell(int row, int column) const;
    void setTickColumn(int column, bool on);

    // Between these, setCell tells the view nothing; the end tells it once about every cell.
    void beginBulk() { ++bulk_; }
    void endBulk();

    void setSource(CellSource source);
    bool hasSource() const { return static_cast<bool>(source_); }
    // The source's texts changed: every shown cell is read again.
    void refresh();

    // Rows of a source whose texts are held at once; the grid shows and measures fewer.
    static constexpr int kHeldRows = 512;

private:
    int markColumn_ = -1;
    QString mark_;
    bool isTick(int column) const;
    // The source's text of the cell, its row read whole when it is not held.
    const QString& sourceText(int row, int column) const;
    // Held texts of rows from `first` on are dropped (0: all).
    void dropHeldRows(int first);

    int rows_ = 0;
    int columns_ = 0;
    std::vector<QString> titles_;
    std::vector<bool> ticks_;  // by column: a column of flags
    std::vector<std::vector<QString>> cells_;  // by row; a row holds the columns set so far
    CellSource source_;
    struct HeldRow {
        int row = -1;  // -1: none
        std::vector<QString> texts;
    };
    mutable std::vector<HeldRow> held_;  // by row modulo kHeldRows
    int bulk_ = 0;
};
