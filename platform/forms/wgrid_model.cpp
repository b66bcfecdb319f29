// The grid's table model.
#include "platform/forms/wgrid_model.h"

#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"

// The model is a flat table, so a valid parent, meaning a cell, has no child rows; only the
// invisible root reports the count.
int WGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int WGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant WGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole && isTick(index.column()))
        return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // A stored date shows as the language writes it; the cell keeps the stored form.
    const QString text = cell(index.row(), index.column());
    // The length test comes first so that positions 4 and 7 exist. "2024-03-05" passes and so does
    // a longer text that starts that way; "12-5" is returned as it is.
    if (text.size() < 10 || !text[0].isDigit() || text[4] != u'-' || text[7] != u'-')
        return text;
    return QString::fromStdString(win::displayDate(text.toStdString(), ToolkitLanguage()));
}

QVariant WGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // titles_ may be shorter than the column count, and a null title counts as not set: both fall
    // through to the base class, which numbers the section. A title set to an empty but non-null
    // string shows blank.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        static_cast<std::size_t>(section) < titles_.size() && !titles_[static_cast<std::size_t>(section)].isNull())
        return shownTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void WGridModel::setRows(int count)
{
    count = std::max(0, count);
    if (count > rows_) {
        // The first and last new rows are announced before rows_ changes, as Qt requires: growing
        // from 3 to 5 announces rows 3 to 4.
        beginInsertRows({}, rows_, count - 1);
        rows_ = count;
        // Without a source, cells_ has exactly one entry per row, and cell and setCell index it
        // relying on that. With a source it stays empty.
        if (!source_)
            cells_.resize(static_cast<std::size_t>(count));
        endInsertRows();
    } else if (count < rows_) {
        beginRemoveRows({}, count, rows_ - 1);
        rows_ = count;
        dropHeldRows(count);
        if (cells_.size() > static_cast<std::size_t>(count))
            cells_.resize(static_cast<std::size_t>(count));
        endRemoveRows();
    }
}

void WGridModel::setColumns(int count)
{
    count = std::max(0, count);
    if (count > columns_) {
        beginInsertColumns({}, columns_, count - 1);
        columns_ = count;
        // Held rows were read at the old column count. Kept, they would be too short for the new
        // columns, and sourceText would index past their end.
        dropHeldRows(0);
        endInsertColumns();
    } else if (count < columns_) {
        beginRemoveColumns({}, count, columns_ - 1);
        columns_ = count;
        dropHeldRows(0);
        if (titles_.size() > static_cast<std::size_t>(count))
            titles_.resize(static_cast<std::size_t>(count));
        if (ticks_.size() > static_cast<std::size_t>(count))
            ticks_.resize(static_cast<std::size_t>(count));
        for (auto& row : cells_)
            if (row.size() > static_cast<std::size_t>(count))
                row.resize(static_cast<std::size_t>(count));
        endRemoveColumns();
    }
}

void WGridModel::setTitle(int column, const QString& title)
{
    if (column < 0 || column >= columns_)
        return;
    if (titles_.size() <= static_cast<std::size_t>(column))
        titles_.resize(static_cast<std::size_t>(column) + 1);
    titles_[static_cast<std::size_t>(column)] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString WGridModel::shownTitle(int column) const
{
    return column == markColumn_ ? title(column) + mark_ : title(column);
}

void WGridModel::setSortMark(int column, const QString& mark)
{
    // The old column is remembered because both headers change: moving the mark from column 1 to
    // column 3 must repaint 1 without it and 3 with it.
    const int before = markColumn_;
    markColumn_ = column;
    mark_ = mark;
    if (before >= 0 && before < columns_ && before != column)
        Q_EMIT headerDataChanged(Qt::Horizontal, before, before);
    if (column >= 0 && column < columns_)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString WGridModel::title(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < titles_.size() ? titles_[static_cast<std::size_t>(column)]
                                                                           : QString();
}

void WGridModel::setCell(int row, int column, const QString& text)
{
    if (source_ || row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return;
    auto& cells = cells_[static_cast<std::size_t>(row)];
    // A row grows only as far as its highest column set: column 3 in an empty row makes four
    // entries, the first three null. cell answers an empty text beyond the end.
    if (cells.size() <= static_cast<std::size_t>(column))
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
    if (bulk_ > 0)
        return;
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void WGridModel::endBulk()
{
    // Bulk fills nest by counting: after two begins the first end only lowers the count to 1, and
    // the second sends the signal. An end without a begin does nothing.
    if (bulk_ > 0 && --bulk_ == 0 && rows_ > 0 && columns_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
}

QString WGridModel::cell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return {};
    QString value;
    if (source_) {
        value = sourceText(row, column);
    } else {
        const auto& cells = cells_[static_cast<std::size_t>(row)];
        if (static_cast<std::size_t>(column) < cells.size())
            value = cells[static_cast<std::size_t>(column)];
    }
    // The tick test follows both ways of getting the value, so it holds for stored and source
    // texts alike. " 1 " gives a tick, "0" an empty text.
    if (isTick(column))
        return value.trimmed() == QStringLiteral("1") ? QStringLiteral("\u2713") : QString();
    return value;
}

const QString& WGridModel::sourceText(int row, int column) const
{
    if (held_.empty())
        held_.resize(kHeldRows);
    // Rows 88 and 600 share slot 88 (600 - 512), so the row number kept in the slot decides
    // whether its texts can be used or must be read again.
    HeldRow& held = held_[static_cast<std::size_t>(row % kHeldRows)];
    if (held.row != row) {
        held.row = row;
        held.texts.resize(static_cast<std::size_t>(columns_));
        for (int c = 0; c < columns_; ++c)
            held.texts[static_cast<std::size_t>(c)] = QString::fromStdString(source_(row, c));
    }
    return held.texts[static_cast<std::size_t>(column)];
}

void WGridModel::dropHeldRows(int first)
{
    for (HeldRow& held : held_)
        if (held.row >= first) {
            held.row = -1;
            held.texts.clear();
        }
}

bool WGridModel::isTick(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < ticks_.size() && ticks_[static_cast<std::size_t>(column)];
}

void WGridModel::setTickColumn(int column, bool on)
{
    if (column < 0 || column >= columns_ || isTick(column) == on)
        return;
    if (ticks_.size() <= static_cast<std::size_t>(column))
        ticks_.resize(static_cast<std::size_t>(column) + 1, false);
    ticks_[static_cast<std::size_t>(column)] = on;
    // No roles are named, which tells views that all may have changed: the alignment switches
    // along with the text.
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, column), index(rows_ - 1, column));
}

void WGridModel::setSource(CellSource source)
{
    beginResetModel();
    source_ = std::move(source);
    dropHeldRows(0);
    cells_.clear();
    // The row count outlives the change of source, so returning to own cells needs an empty entry
    // for each existing row.
    if (!source_)
        cells_.resize(static_cast<std::size_t>(rows_));
    endResetModel();
}

void WGridModel::refresh()
{
    // The held texts go before the signal, since a view may read cells while handling it and would
    // otherwise get the old ones.
    dropHeldRows(0);
    if (rows_ > 0 && columns_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
}
