// Grid over a QTableView and its own table model.
#include "platform/forms/wgrid.h"

#include "platform/forms/wgrid_model.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

QTableView* WGrid::table() const { return model_ ? qobject_cast<QTableView*>(GetWidget()) : nullptr; }

QWidget* WGrid::createWidget(QWidget* parent, unsigned) {
    auto* t = new QTableView(parent);
    model_ = new WGridModel;
    model_->setParent(t);
    t->setModel(model_);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    // One line per record: a value wider than its column ends in an ellipsis, as in a list.
    t->setWordWrap(false);
    QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, t,
                     [this](const QModelIndex& current, const QModelIndex& previous) {
                         if (!muted_ && current.row() != previous.row()) currentRowChanged(current.row());
                     });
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
    FireEvent(WEvent::Select, &data);
}

void WGrid::SetColumnCount(int count) {
    if (table()) model_->setColumns(count);
}

int WGrid::GetColumnCount() const { return table() ? model_->columnCount() : 0; }

void WGrid::SetColumnTitle(int column, const std::string& title) {
    if (table()) model_->setTitle(column, QString::fromStdString(title));
}

std::string WGrid::GetColumnTitle(int column) const {
    return table() ? model_->title(column).toStdString() : std::string();
}

void WGrid::SetColumnWidth(int column, int pixels) {
    if (auto* t = table()) t->setColumnWidth(column, pixels);
}

int WGrid::GetColumnWidth(int column) const { return table() ? table()->columnWidth(column) : 0; }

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
    auto* t = table();
    if (!t) return;
    sortColumn_ = column;
    t->horizontalHeader()->setSortIndicatorShown(column >= 0);
    if (column >= 0) t->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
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
