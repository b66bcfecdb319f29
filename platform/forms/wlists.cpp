// Combo boxes, list boxes and list views over QComboBox, QListWidget and QTreeWidget.
#include "platform/forms/wlists.h"

#include "platform/forms/wfocusmark.h"
#include "platform/forms/wgraphics.h"

#include "platform/data/text_collation.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {

QString toQ(const std::string& s) { return QString::fromStdString(s); }

std::int64_t numberOf(const QString& text) { return std::strtoll(text.toStdString().c_str(), nullptr, 10); }

// Sorted lists and combo boxes keep their entries in the language's order of texts, as the
// lists read from the database sort.
int compareEntries(const QString& a, const QString& b) { return data::CompareTexts(a.toStdString(), b.toStdString()); }

class CollatedListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override { return compareEntries(text(), other.text()) < 0; }
};

// The list of a list box. Its current row is the highlighted one: a click beside the entries,
// or Ctrl with a click or Space, leaves the highlight where it is, and taking the focus by the
// Tab key makes no row current (the first arrow key does). Every change of the current row the
// user makes, by mouse or keys (arrows, Home, End, page keys, a typed letter), is reported once
// the mouse or key event is handled, so the report sees the new row highlighted and may put
// the highlight back; a click on the current row is reported too. Rows the program selects
// (with the list's signals blocked) are never reported. Home and End reach the first and last
// row from any state.
class PickList : public QListWidget {
public:
    PickList(QWidget* parent, std::function<void()> picked) : QListWidget(parent), picked_(std::move(picked)) {
        connect(this, &QListWidget::currentRowChanged, this, [this] {
            if (depth_ > 0) moved_ = true;
            else picked_();
        });
        // A click that made its row current was reported with its press.
        connect(this, &QListWidget::itemClicked, this, [this] {
            if (!pressMoved_) moved_ = true;
        });
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
        if (selectionMode() == SingleSelection &&
            (!index.isValid() || (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))))
            return QItemSelectionModel::NoUpdate;
        return command;
    }
    void focusInEvent(QFocusEvent* event) override {
        const bool hadCurrent = currentIndex().isValid();
        QSignalBlocker block(this);
        QListWidget::focusInEvent(event);
        if (!hadCurrent && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    void keyPressEvent(QKeyEvent* event) override { handle([&] { QListWidget::keyPressEvent(event); }); }
    // End reaches the last row also when no row is current (the view's own move starts from the
    // first row then).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action == MoveEnd && !currentIndex().isValid()) {
            for (int row = count() - 1; row >= 0; --row)
                if (!isRowHidden(row) && (item(row)->flags() & Qt::ItemIsEnabled)) return indexFromItem(item(row));
        }
        return QListWidget::moveCursor(action, modifiers);
    }
    void mousePressEvent(QMouseEvent* event) override {
        handle([&] {
            moved_ = false;
            QListWidget::mousePressEvent(event);
            pressMoved_ = moved_;
        });
    }
    void mouseMoveEvent(QMouseEvent* event) override { handle([&] { QListWidget::mouseMoveEvent(event); }); }
    void mouseReleaseEvent(QMouseEvent* event) override { handle([&] { QListWidget::mouseReleaseEvent(event); }); }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        handle([&] { QListWidget::mouseDoubleClickEvent(event); });
    }

private:
    template <class Base>
    void handle(Base base) {
        ++depth_;
        base();
        if (--depth_ == 0 && std::exchange(moved_, false)) picked_();
    }

    std::function<void()> picked_;
    int depth_ = 0;           // within the handling of a mouse or key event
    bool moved_ = false;      // the current row changed (or was clicked) during it
    bool pressMoved_ = false; // the last press made its row current
};

// The box of a drop-down list. It tells for each choice the user made whether a key or the wheel
// stepped to it on the closed box (a typed letter, which finds the next entry that starts with
// the letters typed so far, an arrow, Home, End, a page key, an input method's text): the user may
// go on stepping, so the focus stays. A choice from the open list, by a click or by Enter, ends
// the choosing.
class PickCombo : public QComboBox {
public:
    PickCombo(QWidget* parent, std::function<void(bool stepped)> picked)
        : QComboBox(parent), picked_(std::move(picked)) {
        // activated comes from the user's choices only.
        connect(this, &QComboBox::activated, this, [this] { picked_(stepping_ > 0); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { step([&] { QComboBox::keyPressEvent(event); }); }
    void inputMethodEvent(QInputMethodEvent* event) override { step([&] { QComboBox::inputMethodEvent(event); }); }
    void wheelEvent(QWheelEvent* event) override { step([&] { QComboBox::wheelEvent(event); }); }

private:
    template <class Base>
    void step(Base base) {
        ++stepping_;
        base();
        --stepping_;
    }

    std::function<void(bool)> picked_;
    int stepping_ = 0;  // within a key, input method or wheel event of the closed box
};

}  // namespace

QComboBox* WComboBox::combo() const { return qobject_cast<QComboBox*>(GetWidget()); }

QWidget* WComboBox::createWidget(QWidget* parent, unsigned) {
    auto* box = new PickCombo(parent, [this](bool stepped) {
        WSelectionEventData data;
        data.byKey = stepped;
        FireEvent(WEvent::SelectionChanged, &data);
    });
    box->setEditable(false);
    return box;
}

WRect WComboBox::placeFor(const WRect& requested) const {
    auto* box = combo();
    if (!box) return requested;
    int height = box->sizeHint().height();
    // The rest of the requested height is the open list's.
    if (requested.height > height)
        box->setMaxVisibleItems(std::max(1, (requested.height - height) / std::max(1, box->fontMetrics().height())));
    return {requested.x, requested.y, requested.width, height};
}

int WComboBox::AddItem(const std::string& text, const std::string& value) {
    auto* box = combo();
    if (!box) return -1;
    int index = box->count();
    if (GetStyle() & WStyle::Sorted) {
        QString t = toQ(text);
        index = 0;
        while (index < box->count() && compareEntries(box->itemText(index), t) <= 0) ++index;
    }
    return InsertItem(index, text, value);
}

int WComboBox::InsertItem(int index, const std::string& text, const std::string& value) {
    auto* box = combo();
    if (!box) return -1;
    if (index < 0 || index > box->count()) index = box->count();
    QSignalBlocker block(box);
    box->insertItem(index, toQ(text), toQ(value));
    // Inserting into an empty box selects nothing: a choice is made by the user or the code.
    if (box->count() == 1) box->setCurrentIndex(-1);
    return index;
}

bool WComboBox::RemoveItem(int index) {
    auto* box = combo();
    if (!box || index < 0 || index >= box->count()) return false;
    QSignalBlocker block(box);
    box->removeItem(index);
    return true;
}

void WComboBox::Clear() {
    if (auto* box = combo()) {
        QSignalBlocker block(box);
        box->clear();
    }
}

int WComboBox::GetCount() const { return combo() ? combo()->count() : 0; }

std::string WComboBox::GetItemText(int index) const {
    auto* box = combo();
    return box && index >= 0 && index < box->count() ? box->itemText(index).toStdString() : std::string();
}

std::string WComboBox::GetItemValue(int index) const {
    auto* box = combo();
    return box && index >= 0 && index < box->count() ? box->itemData(index).toString().toStdString() : std::string();
}

std::int64_t WComboBox::GetItemData(int index) const { return numberOf(toQ(GetItemValue(index))); }

int WComboBox::FindValue(const std::string& value) const {
    auto* box = combo();
    if (!box) return -1;
    QString v = toQ(value);
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString() == v) return i;
    return -1;
}

int WComboBox::FindText(const std::string& text) const {
    auto* box = combo();
    if (!box) return -1;
    QString t = toQ(text);
    for (int i = 0; i < box->count(); ++i)
        if (QString::compare(box->itemText(i), t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int WComboBox::GetSelected() const { return combo() ? combo()->currentIndex() : -1; }

bool WComboBox::SetSelected(int index) {
    auto* box = combo();
    if (!box || index < -1 || index >= box->count()) return false;
    QSignalBlocker block(box);
    box->setCurrentIndex(index);
    return true;
}

bool WComboBox::SelectValue(const std::string& value) {
    int index = FindValue(value);
    SetSelected(index);
    return index >= 0;
}

std::string WComboBox::GetSelectedValue() const { return GetItemValue(GetSelected()); }

std::string WComboBox::GetText() const { return GetItemText(GetSelected()); }

void WComboBox::SetText(const std::string& text) { SetSelected(FindText(text)); }

void WComboBox::SetDropDownHeight(int pixels) {
    if (auto* box = combo()) box->setMaxVisibleItems(std::max(1, pixels / std::max(1, box->fontMetrics().height())));
}

bool WComboBox::PickEntry(int index) {
    if (!SetSelected(index) || index < 0) return false;
    FireEvent(WEvent::SelectionChanged);
    return true;
}

QListWidget* WListBox::list() const { return qobject_cast<QListWidget*>(GetWidget()); }

QWidget* WListBox::createWidget(QWidget* parent, unsigned style) {
    auto* list = new PickList(parent, [this] { FireEvent(WEvent::SelectionChanged); });
    list->setSortingEnabled(style & WStyle::Sorted);
    if (style & WStyle::MultiLine) {
        // An item longer than the list is broken over lines at its blanks instead of cut.
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setResizeMode(QListView::Adjust);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    ShowFocusMark(list);
    return list;
}

QWidget* WListBox::mouseWidget() const { return list() ? list()->viewport() : nullptr; }

int WListBox::AddItem(const std::string& text, std::int64_t data) { return InsertItem(GetCount(), text, data); }

int WListBox::InsertItem(int index, const std::string& text, std::int64_t data) {
    auto* l = list();
    if (!l) return -1;
    if (index < 0 || index > l->count()) index = l->count();
    auto* item = new CollatedListItem(toQ(text));
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    QSignalBlocker block(l);
    l->insertItem(index, item);
    return l->row(item);
}

bool WListBox::RemoveItem(int index) {
    auto* l = list();
    if (!l || index < 0 || index >= l->count()) return false;
    QSignalBlocker block(l);
    delete l->takeItem(index);
    return true;
}

void WListBox::Clear() {
    if (auto* l = list()) {
        QSignalBlocker block(l);
        l->clear();
    }
}

int WListBox::GetCount() const { return list() ? list()->count() : 0; }

std::string WListBox::GetItemText(int index) const {
    auto* l = list();
    return l && l->item(index) ? l->item(index)->text().toStdString() : std::string();
}

std::int64_t WListBox::GetItemData(int index) const {
    auto* l = list();
    return l && l->item(index) ? l->item(index)->data(Qt::UserRole).toLongLong() : 0;
}

int WListBox::FindText(const std::string& text) const {
    auto* l = list();
    if (!l) return -1;
    QString t = toQ(text);
    for (int i = 0; i < l->count(); ++i)
        if (QString::compare(l->item(i)->text(), t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int WListBox::GetSelected() const { return list() ? list()->currentRow() : -1; }

bool WListBox::SetSelected(int index) {
    auto* l = list();
    if (!l || index < -1 || index >= l->count()) return false;
    QSignalBlocker block(l);
    l->setCurrentRow(index);
    return true;
}

void WListBox::ScrollTo(int index) {
    auto* l = list();
    if (l && index >= 0 && index < l->count()) l->scrollToItem(l->item(index));
}

bool WListBox::PickEntry(int index) {
    if (!SetSelected(index) || index < 0) return false;
    FireEvent(WEvent::SelectionChanged);
    return true;
}

QTreeWidget* WListView::tree() const { return qobject_cast<QTreeWidget*>(GetWidget()); }

QWidget* WListView::createWidget(QWidget* parent, unsigned style) {
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    ShowFocusMark(tree);
    tree->setHeaderHidden(style & WStyle::IconView);
    if (style & WStyle::IconView) tree->setIconSize(QSize(32, 32));
    tree->setSelectionMode((style & WStyle::SingleSelection) ? QAbstractItemView::SingleSelection
                                                              : QAbstractItemView::ExtendedSelection);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this] { FireEvent(WEvent::Select); });
    return tree;
}

void WListView::SetIconSize(int pixels) {
    if (auto* t = tree()) t->setIconSize(QSize(pixels, pixels));
}

QWidget* WListView::mouseWidget() const { return tree() ? tree()->viewport() : nullptr; }

void WListView::SetColumns(const std::vector<std::string>& titles, const std::vector<int>& widths) {
    auto* t = tree();
    if (!t) return;
    QStringList labels;
    for (auto& title : titles) labels << toQ(title);
    t->setColumnCount(static_cast<int>(titles.size()));
    t->setHeaderLabels(labels);
    for (std::size_t i = 0; i < widths.size() && i < titles.size(); ++i) t->setColumnWidth(static_cast<int>(i), widths[i]);
}

int WListView::GetColumnCount() const { return tree() ? tree()->columnCount() : 0; }

int WListView::AddItem(const std::vector<std::string>& cells, const WIcon* icon, std::int64_t data) {
    auto* t = tree();
    if (!t) return -1;
    auto* item = new QTreeWidgetItem;
    for (std::size_t i = 0; i < cells.size(); ++i) item->setText(static_cast<int>(i), toQ(cells[i]));
    if (icon) item->setIcon(0, icon->ToQIcon());
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    QSignalBlocker block(t);
    t->addTopLevelItem(item);
    return t->indexOfTopLevelItem(item);
}

bool WListView::RemoveItem(int index) {
    auto* t = tree();
    if (!t || index < 0 || index >= t->topLevelItemCount()) return false;
    QSignalBlocker block(t);
    delete t->takeTopLevelItem(index);
    return true;
}

void WListView::Clear() {
    if (auto* t = tree()) {
        QSignalBlocker block(t);
        t->clear();
    }
}

int WListView::GetCount() const { return tree() ? tree()->topLevelItemCount() : 0; }

std::string WListView::GetItemText(int index, int column) const {
    auto* t = tree();
    auto* item = t ? t->topLevelItem(index) : nullptr;
    return item ? item->text(column).toStdString() : std::string();
}

std::int64_t WListView::GetItemData(int index) const {
    auto* t = tree();
    auto* item = t ? t->topLevelItem(index) : nullptr;
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

int WListView::GetSelected() const {
    auto* t = tree();
    return t && t->currentItem() ? t->indexOfTopLevelItem(t->currentItem()) : -1;
}

bool WListView::SetSelected(int index) {
    auto* t = tree();
    if (!t || index < -1 || index >= t->topLevelItemCount()) return false;
    t->setCurrentItem(index < 0 ? nullptr : t->topLevelItem(index));
    return true;
}
