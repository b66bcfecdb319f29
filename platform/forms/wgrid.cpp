// Grid over QTableWidget.
#include "platform/forms/wgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

QTableWidget* WGrid::table() const { return qobject_cast<QTableWidget*>(GetWidget()); }

QWidget* WGrid::createWidget(QWidget* parent, unsigned) {
    auto* t = new QTableWidget(parent);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    QObject::connect(t, &QTableWidget::currentCellChanged, t,
                     [this](int row, int, int previous, int) {
                         if (row != previous) currentRowChanged(row);
                     });
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [this](int column) {
        WMouseEventData data;
        data.row = -1;
        data.column = column;
        FireEvent(WEvent::Click, &data);
    });
    QObject::connect(t, &QTableWidget::cellClicked, t, [this](int row, int column) {
        WMouseEventData data;
        data.row = row;
        data.column = column;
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
    if (auto* t = table()) t->setColumnCount(std::max(0, count));
}

int WGrid::GetColumnCount() const { return table() ? table()->columnCount() : 0; }

void WGrid::SetColumnTitle(int column, const std::string& title) {
    auto* t = table();
    if (!t || column < 0 || column >= t->columnCount()) return;
    t->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromStdString(title)));
}

std::string WGrid::GetColumnTitle(int column) const {
    auto* t = table();
    auto* item = t ? t->horizontalHeaderItem(column) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

void WGrid::SetColumnWidth(int column, int pixels) {
    if (auto* t = table()) t->setColumnWidth(column, pixels);
}

int WGrid::GetColumnWidth(int column) const { return table() ? table()->columnWidth(column) : 0; }

void WGrid::SetRowCount(int count) {
    if (auto* t = table()) t->setRowCount(std::max(0, count));
}

int WGrid::GetRowCount() const { return table() ? table()->rowCount() : 0; }

void WGrid::SetCell(int row, int column, const std::string& text) {
    auto* t = table();
    if (!t || row < 0 || column < 0 || row >= t->rowCount() || column >= t->columnCount()) return;
    if (auto* item = t->item(row, column)) item->setText(QString::fromStdString(text));
    else t->setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
}

std::string WGrid::GetCell(int row, int column) const {
    auto* t = table();
    auto* item = t ? t->item(row, column) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

void WGrid::Clear() {
    if (auto* t = table()) {
        QSignalBlocker block(t);
        t->setRowCount(0);
        lastRow_ = -1;
    }
}

WGrid::BulkFill::BulkFill(WGrid& grid) : grid_(grid) {
    if (auto* t = grid_.table()) {
        wasBlocked_ = t->model()->blockSignals(true);
        t->setUpdatesEnabled(false);
    }
}

WGrid::BulkFill::~BulkFill() {
    if (auto* t = grid_.table()) {
        t->model()->blockSignals(wasBlocked_);
        t->setUpdatesEnabled(true);
        t->viewport()->update();
    }
}

int WGrid::GetCurrentRow() const { return table() ? table()->currentRow() : -1; }

int WGrid::GetCurrentColumn() const { return table() ? std::max(0, table()->currentColumn()) : 0; }

bool WGrid::SetCurrentRow(int row) {
    auto* t = table();
    if (!t || row < 0 || row >= t->rowCount()) return false;
    if (t->currentRow() == row) {
        currentRowChanged(row);  // selecting the current row again still reports it
        return true;
    }
    t->setCurrentCell(row, std::max(0, t->currentColumn()));
    return true;
}

void WGrid::SetSortIndicator(int column, bool ascending) {
    auto* t = table();
    if (!t) return;
    sortColumn_ = column;
    t->horizontalHeader()->setSortIndicatorShown(column >= 0);
    if (column >= 0) t->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
