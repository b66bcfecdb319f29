// Grid over a QTableView and its own table model.
#include "platform/forms/wgrid.h"

#include "platform/forms/wcolumnfit.h"
#include "platform/forms/wfocusmark.h"
#include "platform/forms/wgrid_model.h"
#include "platform/forms/wmousehold.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Rows the width a column needs is measured on: those shown and, beyond them, this many.
constexpr int kMeasuredRows = 200;
// The narrowest a sharing column is made, in average character widths.
constexpr int kLeastColumnCharacters = 4;

// Whether the view draws the cell's text cut off: its text is wider than the room the style
// gives the text inside the cell.
bool cellCut(const QTableView* view, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QStyle* style = view->style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    return QFontMetrics(option.font).horizontalAdvance(text) > room.width();
}

// Draws the cells as usual; a pointer resting on a cut value shows the whole value as a tip.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        auto* table = qobject_cast<QTableView*>(view);
        if (table && index.isValid() && cellCut(table, index))
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                               view->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
};

// The first row the column fit measures: the first one shown.
int firstMeasuredRow(const QTableView* t) { return std::max(0, t->rowAt(0)); }

// The rows the column fit measures lie within kMeasuredRows of the rows shown: rows from
// this one on are never measured, so rows added there leave every width as it is.
int firstUnmeasuredRow(const QTableView* t)
{
    const int top = firstMeasuredRow(t);
    const int bottom = t->isVisible() ? t->rowAt(t->viewport()->height()) : -1;
    return std::max(top, bottom) + kMeasuredRows + 1;
}

// The view of a grid. Rows added at the end below the last row it shows leave every shown row
// as it is: laying the view out for them only lengthens the scroll bar, without painting the
// rows again, so a long result that arrives in parts does not repaint the grid for each part.
//
// After a change of rows, columns or texts the view settles once the code that made the change
// has returned to the event loop, and before the window paints: its delayed layout, its scroll
// bars and the grid's column fit are done in one posted event, which the event loop delivers
// ahead of the window's paint request (that has the lowest priority). The grid is so painted
// once, with its rows, scroll bars and widths final; left to the view's own timers they came
// after the paint and painted the rows a second time.
class GridView : public QTableView {
public:
    using QTableView::QTableView;

    // Rows were added at the end, from row `first` on.
    void noteAppended(int first) { appendedFrom_ = appendedFrom_ < 0 ? first : std::min(appendedFrom_, first); }
    // Anything else changed the rows, columns or their sizes: the next layout is a whole one.
    void noteChanged() { changed_ = true; }

    // What settling does (the grid lays the view out and fits its columns); empty: nothing.
    void setSettleHandler(std::function<void()> handler) { settleHandler_ = std::move(handler); }
    // Settles the view once the events waiting before it are handled (once for many requests).
    void requestSettle()
    {
        if (settlePosted_)
            return;
        settlePosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(settleEventType()), Qt::NormalEventPriority);
    }
    // The view's delayed layout now, and its scroll bars placed for it (Qt's queued call that
    // would place them after the paint then finds them placed).
    void layOutNow()
    {
        delayedLayout_ = true;
        executeDelayedItemsLayout();
        delayedLayout_ = false;
        QEvent layoutRequest(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &layoutRequest);
    }
    // New column widths or row heights set with the header's signals blocked: the view takes
    // them now (its scroll range and a repaint that joins the one pending), not from a timer
    // after the paint.
    void sectionsResized()
    {
        updateGeometries();
        viewport()->update();
    }
    // Rows as high as a line of the font needs, with the room the style keeps around it. Every
    // row has the header's default height, so a new height is one pass over the header's rows:
    // the default is set before a larger least height (a least height above the rows' resizes
    // them one at a time, each placed anew, which grows with the square of the rows), and with
    // the header's signals blocked, so that the view does not note each row for a repaint but
    // takes the new heights at once.
    void fitRowsToFont()
    {
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1);
        const int height = QFontMetrics(font()).height() + margin + (showGrid() ? 1 : 0);
        QHeaderView* rows = verticalHeader();
        if (rows->defaultSectionSize() == height && rows->minimumSectionSize() == height)
            return;
        {
            const QSignalBlocker quiet(rows);
            rows->setMinimumSectionSize(std::min(height, rows->minimumSectionSize()));
            rows->setDefaultSectionSize(height);
            rows->setMinimumSectionSize(height);
        }
        sectionsResized();
    }

protected:
    // The grid selects whole rows: Home and End move to the first and last row shown, in the
    // current column, as they do in a list, from any state (also with no current row).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if ((action != MoveHome && action != MoveEnd) || selectionBehavior() != SelectRows)
            return QTableView::moveCursor(action, modifiers);
        const int rows = model()->rowCount();
        const int column = std::max(0, currentIndex().column());
        for (int step = 0; step < rows; ++step) {
            const int visual = action == MoveHome ? step : rows - 1 - step;
            const int row = verticalHeader()->logicalIndex(visual);
            if (row >= 0 && !isRowHidden(row))
                return model()->index(row, column);
        }
        return {};
    }
    bool event(QEvent* event) override
    {
        if (event->type() == settleEventType()) {
            settlePosted_ = false;
            if (settleHandler_)
                settleHandler_();
            return true;
        }
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::LayoutDirectionChange)
            noteChanged();
        return QTableView::event(event);
    }
    // The view lays itself out from a timer after rows were added (or when settling, whichever
    // comes first); other layouts are whole.
    void timerEvent(QTimerEvent* event) override
    {
        delayedLayout_ = true;
        QTableView::timerEvent(event);
        delayedLayout_ = false;
    }
    void doItemsLayout() override
    {
        const bool appendedOnly = delayedLayout_ && !changed_ && appendedFrom_ >= 0;
        const int from = appendedFrom_;
        appendedFrom_ = -1;
        changed_ = false;
        if (appendedOnly) {
            const int lastShown = rowAt(viewport()->height() - 1);
            if (lastShown >= 0 && lastShown < from) {
                updateGeometries();
                return;
            }
        }
        QTableView::doItemsLayout();
    }

public:
    // The width a column needs to show the values of the rows measured whole. Each text's width
    // is first reckoned from the advances of its characters (kept per font), the few widest by
    // that reckoning are measured with the font (kerning and shaping), and the widest of them is
    // sized as the view draws it, with the style's margins: a fit shapes a few texts per column
    // rather than every cell.
    int neededWidth(int column) const
    {
        const QAbstractItemModel* m = model();
        const int end = std::min(m->rowCount(), firstUnmeasuredRow(this));
        const QFontMetrics metrics(font());
        const std::array<int, 256>& advances = characterAdvances(metrics);
        const int otherAdvance = metrics.maxWidth();
        std::array<std::pair<int, int>, kWidthCandidates> widest{};  // (reckoned width, row)
        std::array<QString, kWidthCandidates> texts;
        int found = 0;
        for (int row = firstMeasuredRow(this); row < end; ++row) {
            QString text = m->index(row, column).data(Qt::DisplayRole).toString();
            int reckoned = 0;
            for (const QChar c : text) {
                const std::size_t code = c.unicode();
                reckoned += code < advances.size() ? advances[code] : otherAdvance;
            }
            if (found == kWidthCandidates && reckoned <= widest[found - 1].first)
                continue;
            int at = found < kWidthCandidates ? found++ : found - 1;
            for (; at > 0 && widest[at - 1].first < reckoned; --at) {
                widest[at] = widest[at - 1];
                texts[at] = std::move(texts[at - 1]);
            }
            widest[at] = {reckoned, row};
            texts[at] = std::move(text);
        }
        if (found == 0)
            return 0;
        int widestRow = widest[0].second;
        int widestWidth = -1;
        for (int k = 0; k < found; ++k) {
            const int width = metrics.horizontalAdvance(texts[k]);
            if (width > widestWidth) {
                widestWidth = width;
                widestRow = widest[k].second;
            }
        }
        const QModelIndex index = m->index(widestRow, column);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const int hint = itemDelegateForIndex(index)->sizeHint(option, index).width();
        return showGrid() ? hint + 1 : hint;
    }

private:
    // The texts per column measured with the font: the widest by their characters' advances.
    static constexpr int kWidthCandidates = 4;

    // The advance of each of the first 256 characters in the font the metrics are of.
    const std::array<int, 256>& characterAdvances(const QFontMetrics& metrics) const
    {
        if (advancesFont_ != font() || !advancesKnown_) {
            for (std::size_t c = 0; c < advances_.size(); ++c)
                advances_[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
            advancesFont_ = font();
            advancesKnown_ = true;
        }
        return advances_;
    }

    static QEvent::Type settleEventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    mutable std::array<int, 256> advances_{};
    mutable QFont advancesFont_;
    mutable bool advancesKnown_ = false;
    int appendedFrom_ = -1;  // rows added at the end since the last layout, from this one on
    bool changed_ = false;
    bool delayedLayout_ = false;  // the layout is the one the view scheduled for itself
    bool settlePosted_ = false;
    std::function<void()> settleHandler_;
};

GridView* gridView(QTableView* t) { return static_cast<GridView*>(t); }

}  // namespace

QTableView* WGrid::table() const { return model_ ? qobject_cast<QTableView*>(GetWidget()) : nullptr; }

// The view outlives this object's members while the control goes: what it reports then (its
// header's last sizes, the model's end) must reach nothing here.
WGrid::~WGrid() {
    if (auto* t = table()) {
        gridView(t)->setSettleHandler({});
        QObject::disconnect(t->horizontalHeader(), nullptr, t, nullptr);
        QObject::disconnect(t->selectionModel(), nullptr, t, nullptr);
        QObject::disconnect(model_, nullptr, t, nullptr);
        QObject::disconnect(t, nullptr, t, nullptr);
    }
}

QWidget* WGrid::createWidget(QWidget* parent, unsigned) {
    auto* t = new GridView(parent);
    ShowFocusMark(t);
    model_ = new WGridModel;
    model_->setParent(t);
    t->setModel(model_);
    t->setItemDelegate(new CellDelegate(t));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's rows are read, not edited: Tab and Shift+Tab go to the next and previous
    // control of the window instead of walking the cells.
    t->setTabKeyNavigation(false);
    t->verticalHeader()->hide();
    // One line per record: a value wider than its column ends in an ellipsis, as in a list.
    t->setWordWrap(false);
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, t,
                     [this](const QModelIndex& current, const QModelIndex& previous) {
                         if (!muted_ && current.row() != previous.row()) currentRowChanged(current.row());
                     });
    // A column the user drags keeps its width; the sharing columns take what is left.
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionResized, t, [this](int column, int, int width) {
        if (column < 0)
            return;
        if (static_cast<std::size_t>(column) >= chosenWidths_.size())
            chosenWidths_.resize(static_cast<std::size_t>(column) + 1, 0);
        chosenWidths_[static_cast<std::size_t>(column)] = std::max(1, width);
        scheduleFit();
    });
    // New rows, columns or texts may need other widths.
    QObject::connect(model_, &QAbstractItemModel::modelReset, t, [this, t] {
        t->noteChanged();
        scheduleFit();
    });
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, t, [this, t](const QModelIndex&, int first, int last) {
        if (last == model_->rowCount() - 1) {
            t->noteAppended(first);
            scheduleFit(first);
        } else {
            t->noteChanged();
            scheduleFit();
        }
    });
    QObject::connect(model_, &QAbstractItemModel::rowsRemoved, t, [this, t] {
        t->noteChanged();
        scheduleFit();
    });
    QObject::connect(model_, &QAbstractItemModel::columnsInserted, t, [this, t] {
        t->noteChanged();
        scheduleFit();
    });
    QObject::connect(model_, &QAbstractItemModel::columnsRemoved, t, [t] {
        t->noteChanged();
        t->requestSettle();
    });
    QObject::connect(model_, &QAbstractItemModel::layoutChanged, t, [t] {
        t->noteChanged();
        t->requestSettle();
    });
    QObject::connect(model_, &QAbstractItemModel::dataChanged, t, [this] { scheduleFit(); });
    QObject::connect(model_, &QAbstractItemModel::headerDataChanged, t, [this] { scheduleFit(); });
    t->fitRowsToFont();
    t->setSettleHandler([this] { settle(); });
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [this](int column) {
        WMouseEventData data;
        data.row = -1;
        data.column = column;
        FireEvent(WEvent::Click, &data);
    });
    QObject::connect(t, &QTableView::clicked, t, [this](const QModelIndex& index) {
        WMouseEventData data;
        data.row = index.row();
        data.column = index.column();
        FireEvent(WEvent::Click, &data);
    });
    return t;
}

QWidget* WGrid::mouseWidget() const { return table() ? table()->viewport() : nullptr; }

bool WGrid::widgetEvent(QWidget* target, QEvent* event) {
    if (table() && target == table()->viewport() && event->type() == QEvent::Resize)
        scheduleFit();
    if (table() && target == table() && event->type() == QEvent::FontChange) {
        fitRowHeight();
        scheduleFit();
    }
    if (event->type() == QEvent::MouseButtonDblClick && table() && target == table()->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QPoint p = mouse->position().toPoint();
        WMouseEventData data;
        data.x = p.x();
        data.y = p.y();
        data.row = table()->rowAt(p.y());
        data.column = table()->columnAt(p.x());
        return FireEvent(WEvent::DoubleClick, &data);
    }
    return WControl::widgetEvent(target, event);
}

void WGrid::currentRowChanged(int row) {
    lastRow_ = row;
    if (row < 0) return;
    if (follower_) follower_(row);
    WMouseEventData data;
    data.row = row;
    data.column = GetCurrentColumn();
    const int doubleClicks = DoubleClicksTakenFromGestures();
    FireEvent(WEvent::Select, &data);
    auto* t = table();
    // The handler asked in a window that took the second click of a double click on the row from
    // the user (wmousehold.h): when the row stayed chosen, the double click goes on, as it would
    // with nothing asked.
    if (t && t->currentIndex().row() == row && DoubleClicksTakenFromGestures() != doubleClicks) {
        WMouseEventData clicked = data;
        FireEvent(WEvent::DoubleClick, &clicked);
    }
    // A handler that put the grid back on another row or on none (the user stays on the record
    // shown) is followed by the click or key that chose the row, which highlights its own row:
    // once that is done, the row highlighted is the current one again, or none.
    if (t && t->currentIndex().row() != row) {
        QPointer<QTableView> view(t);
        QMetaObject::invokeMethod(
            t,
            [view] {
                if (!view)
                    return;
                if (view->currentIndex().isValid())
                    view->selectionModel()->select(view->currentIndex(),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                else
                    view->clearSelection();
            },
            Qt::QueuedConnection);
    }
}

void WGrid::SetColumnCount(int count) {
    if (!table()) return;
    model_->setColumns(count);
    chosenWidths_.resize(static_cast<std::size_t>(std::max(0, count)), 0);
}

int WGrid::GetColumnCount() const { return table() ? model_->columnCount() : 0; }

void WGrid::SetColumnTitle(int column, const std::string& title) {
    if (table()) model_->setTitle(column, QString::fromStdString(title));
}

void WGrid::SetColumnTick(int column, bool on) {
    if (table()) model_->setTickColumn(column, on);
}

std::string WGrid::GetColumnTitle(int column) const {
    return table() ? model_->shownTitle(column).toStdString() : std::string();
}

void WGrid::SetColumnWidth(int column, int pixels) {
    auto* t = table();
    if (!t || column < 0 || column >= model_->columnCount()) return;
    if (static_cast<std::size_t>(column) >= chosenWidths_.size())
        chosenWidths_.resize(static_cast<std::size_t>(column) + 1, 0);
    chosenWidths_[static_cast<std::size_t>(column)] = std::max(0, pixels);
    if (pixels > 0 && t->columnWidth(column) != pixels) {
        {
            const QSignalBlocker quiet(t->horizontalHeader());
            t->setColumnWidth(column, pixels);
        }
        gridView(t)->sectionsResized();
    }
    scheduleFit();
}

int WGrid::GetColumnWidth(int column) const { return table() ? table()->columnWidth(column) : 0; }

int WGrid::GetChosenColumnWidth(int column) const {
    if (!table() || column < 0 || static_cast<std::size_t>(column) >= chosenWidths_.size()) return 0;
    return chosenWidths_[static_cast<std::size_t>(column)];
}

bool WGrid::IsCellCut(int row, int column) const {
    const auto* t = table();
    return t && row >= 0 && column >= 0 && row < model_->rowCount() && column < model_->columnCount() &&
           cellCut(t, model_->index(row, column));
}

void WGrid::scheduleFit(int appendedFrom) {
    auto* t = table();
    if (!t) return;
    if (appendedFrom < 0)
        fitAll_ = true;
    else
        fitAppendedFrom_ = fitAppendedFrom_ < 0 ? appendedFrom : std::min(fitAppendedFrom_, appendedFrom);
    if (!settling_) gridView(t)->requestSettle();
}

void WGrid::settle() {
    auto* t = table();
    if (!t) return;
    settling_ = true;
    gridView(t)->layOutNow();
    // Placing the scroll bars may have resized the rows' room; the fit takes the room as it is.
    fitColumns();
    settling_ = false;
}

void WGrid::fitColumns() {
    auto* t = table();
    if (!t) return;
    if (!fitAll_ && fitAppendedFrom_ < 0) return;  // nothing changed since the last fit
    const bool appendedOnly = !fitAll_;
    const int appendedFrom = fitAppendedFrom_;
    fitAll_ = false;
    fitAppendedFrom_ = -1;
    if (appendedOnly && appendedFrom >= firstUnmeasuredRow(t)) return;
    const int columns = model_->columnCount();
    chosenWidths_.resize(static_cast<std::size_t>(columns), 0);
    std::vector<int> sharing;
    std::vector<int> needed;
    int fixed = 0;
    QHeaderView* header = t->horizontalHeader();
    header->setResizeContentsPrecision(kMeasuredRows);  // a double click on a divider measures as many
    const auto* view = static_cast<const GridView*>(t);
    for (int c = 0; c < columns; ++c) {
        if (chosenWidths_[static_cast<std::size_t>(c)] > 0) {
            fixed += t->columnWidth(c);
            continue;
        }
        sharing.push_back(c);
        needed.push_back(std::max(header->sectionSizeHint(c), view->neededWidth(c)));
    }
    if (sharing.empty()) return;
    const int least = QFontMetrics(t->font()).averageCharWidth() * kLeastColumnCharacters;
    const std::vector<int> widths = FitColumnWidths(needed, t->viewport()->width() - fixed, least);
    bool resized = false;
    {
        const QSignalBlocker quiet(header);
        for (std::size_t i = 0; i < sharing.size(); ++i) {
            if (t->columnWidth(sharing[i]) == widths[i]) continue;
            t->setColumnWidth(sharing[i], widths[i]);
            resized = true;
        }
    }
    if (resized) gridView(t)->sectionsResized();
}

void WGrid::fitRowHeight() {
    if (auto* t = table()) gridView(t)->fitRowsToFont();
}

void WGrid::SetRowCount(int count) {
    if (table()) model_->setRows(count);
}

int WGrid::GetRowCount() const { return table() ? model_->rowCount() : 0; }

void WGrid::SetCell(int row, int column, const std::string& text) {
    if (table()) model_->setCell(row, column, QString::fromStdString(text));
}

std::string WGrid::GetCell(int row, int column) const {
    return table() ? model_->cell(row, column).toStdString() : std::string();
}

void WGrid::Clear() {
    if (table()) {
        muted_ = true;
        model_->setRows(0);
        muted_ = false;
        lastRow_ = -1;
    }
}

WGrid::BulkFill::BulkFill(WGrid& grid) : grid_(grid) {
    if (grid_.table()) grid_.model_->beginBulk();
}

WGrid::BulkFill::~BulkFill() {
    if (grid_.table()) grid_.model_->endBulk();
}

void WGrid::SetCellSource(CellSource source) {
    if (table()) model_->setSource(std::move(source));
}

void WGrid::RefreshCells() {
    if (table()) model_->refresh();
}

int WGrid::GetCurrentRow() const { return table() ? table()->currentIndex().row() : -1; }

int WGrid::GetCurrentColumn() const { return table() ? std::max(0, table()->currentIndex().column()) : 0; }

void WGrid::ClearCurrentRow() {
    auto* t = table();
    if (!t) return;
    lastRow_ = -1;
    t->setCurrentIndex(QModelIndex());
    t->clearSelection();
}

bool WGrid::SetCurrentRow(int row) {
    auto* t = table();
    if (!t || row < 0 || row >= model_->rowCount()) return false;
    if (t->currentIndex().row() == row) {
        currentRowChanged(row);  // selecting the current row again still reports it
        return true;
    }
    t->setCurrentIndex(model_->index(row, std::max(0, t->currentIndex().column())));
    return true;
}

void WGrid::SetSortIndicator(int column, bool ascending) {
    if (!table()) return;
    sortColumn_ = column;
    model_->setSortMark(column, ascending ? QStringLiteral(" >>") : QStringLiteral(" <<"));
}

int WGrid::GetHeightForRows(int rows) const {
    const QTableView* t = table();
    if (!t) return 0;
    int height = 2 * t->frameWidth();
    if (!t->horizontalHeader()->isHidden())
        height += std::max(t->horizontalHeader()->height(), t->horizontalHeader()->sizeHint().height());
    const QHeaderView* lines = t->verticalHeader();
    for (int row = 0; row < rows; ++row)
        height += row < lines->count() ? lines->sectionSize(row) : lines->defaultSectionSize();
    return height;
}
