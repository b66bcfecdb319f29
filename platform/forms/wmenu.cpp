// Menus over QMenuBar and QMenu: building from tables, item state, command routing.
#include "platform/forms/wmenu.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "platform/forms/wgraphics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {
// Keeps a tree of WMenuItem objects in step with the Qt menus and actions that show it. A WMenu
// holds a root item standing for the whole bar or popup; Create feeds a table through build into
// InsertItem, which makes the Qt objects and connects their signals. A chosen action runs
// triggered, which fires Click on the item and, if that is not taken, goes through routeCommand to
// the owner form. The Qt objects are held by QPointer and tested before use, because Qt may delete
// them earlier than the items.
QString toQ(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// For a popup, container and submenu are the same QMenu and action is that menu's own menuAction.
// A plain item or separator has no container, which is why InsertItem on it returns null.
struct WMenuItem::Handles {
    QPointer<QWidget> container;  // the QMenu or QMenuBar this item's children live in
    QPointer<QAction> action;
    QPointer<QMenu> submenu;
};

WMenuItem::WMenuItem(WMenu* menu, QWidget* container) : menu_(menu), qt_(std::make_unique<Handles>()) {
    qt_->container = container;
}

WMenuItem::~WMenuItem() {
    // Children go first, while the QMenu that parents their Qt objects still exists. Deleting a
    // submenu takes its menuAction with it, so only items without one delete the action. A root
    // has neither, and its container is left to ~WMenu.
    items_.clear();
    if (qt_->submenu) delete qt_->submenu.data();
    else if (qt_->action) delete qt_->action.data();
}

bool WMenuItem::IsPopup() const { return !qt_->submenu.isNull(); }

QAction* WMenuItem::GetAction() const { return qt_->action; }

WMenuItem* WMenuItem::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Searches depth first in menu order, so a match inside an earlier popup wins over a later entry
// of the same level. Popups and separators are never returned themselves, even for id 0.
WMenuItem* WMenuItem::FindItem(int id) const {
    for (auto& item : items_) {
        if (!item->IsPopup() && !item->IsSeparator() && item->id_ == id) return item.get();
        if (WMenuItem* found = item->FindItem(id)) return found;
    }
    return nullptr;
}

WMenuItem* WMenuItem::InsertItem(int position, const WMenuEntry& entry) {
    if (!qt_->container) return nullptr;
    // With three items, position 99 gives at = 3 and a null `before`, which makes insertAction
    // append; a negative position inserts at the front.
    std::size_t at = position < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(position), items_.size());
    QAction* before = at < items_.size() ? items_[at]->qt_->action.data() : nullptr;
    std::unique_ptr<WMenuItem> item(new WMenuItem(menu_, nullptr));
    item->id_ = entry.id;
    item->hint_ = entry.hint;
    if (entry.kind == WMenuEntry::Kind::Popup) {
        auto* submenu = new QMenu(toQ(entry.caption), qt_->container);
        item->qt_->submenu = submenu;
        item->qt_->container = submenu;
        item->qt_->action = submenu->menuAction();
        WMenuItem* raw = item.get();
        // The submenu is also the context object, so the connection ends when ~WMenuItem deletes
        // it and `raw` is not used after the item is gone.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [raw] {
            raw->FireEvent(WEvent::PopupMenuInit);
            // Only menus under a menu bar tell the form; a submenu of a context menu fires on its
            // item alone.
            if (WForm* form = raw->menu_->GetOwnerForm(); form && raw->menu_->GetMenuBar())
                form->FireEvent(WEvent::MenuInit);
        });
    } else {
        auto* action = new QAction(toQ(entry.caption), qt_->container);
        if (entry.kind == WMenuEntry::Kind::Separator) {
            action->setSeparator(true);
            item->separator_ = true;
        } else {
            // Checked alone also makes the item checkable: state 3 (Checked and Disabled) gives a
            // checked, greyed item.
            action->setCheckable(entry.state & (WMenuState::Checked | WMenuState::Checkable));
            action->setChecked(entry.state & WMenuState::Checked);
            action->setEnabled(!(entry.state & WMenuState::Disabled));
            action->setStatusTip(toQ(entry.hint));
            WMenuItem* raw = item.get();
            // Qt emits triggered for a user's choice but not for setChecked, so marks set by the
            // program raise no Click.
            QObject::connect(action, &QAction::triggered, action, [raw] { raw->triggered(); });
        }
        item->qt_->action = action;
    }
    qt_->container->insertAction(before, item->qt_->action);
    WMenuItem* raw = item.get();
    // The same index is used here as in the Qt container, since the next insertion finds its
    // `before` action through items_.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return raw;
}

bool WMenuItem::RemoveItem(int position) {
    if (position < 0 || position >= GetItemCount()) return false;
    // Erasing destroys the item with its Qt objects and, for a popup, everything below it;
    // pointers to any of them are invalid afterwards.
    items_.erase(items_.begin() + position);
    return true;
}

// `index` is shared by all recursion levels. For the levels 1 (popup), 2, 2, 1 the inner call
// takes both 2s and returns true at the last line, which the outer call then adds. A popup without
// deeper lines stays empty and is valid.
bool WMenuItem::build(const std::vector<WMenuEntry>& table, std::size_t& index, int level) {
    while (index < table.size() && table[index].level >= level) {
        const WMenuEntry& entry = table[index];
        if (entry.level != level) return false;  // a deeper line without its popup
        WMenuItem* item = InsertItem(GetItemCount(), entry);
        if (!item) return false;
        ++index;
        if (entry.kind == WMenuEntry::Kind::Popup && !item->build(table, index, level + 1)) return false;
    }
    return true;
}

void WMenuItem::triggered() {
    // Choosing a command with the mouse leaves no control: what was typed is saved first.
    WControl::SaveFocusedEdit();
    // QAction toggles a checkable action itself; the program sets check marks explicitly.
    if (qt_->action) qt_->action->setChecked(!qt_->action->isChecked());
    WCommandEventData data;
    data.id = id_;
    // A handled Click ends here. Otherwise routeCommand fills fresh event data from the item's id,
    // so changes a Click handler made to `data` do not reach the form.
    if (FireEvent(WEvent::Click, &data)) return;
    menu_->routeCommand(this);
}

void WMenuItem::SetChecked(bool on) {
    if (!qt_->action || IsPopup() || separator_) return;
    qt_->action->setCheckable(true);
    qt_->action->setChecked(on);
}

bool WMenuItem::GetChecked() const { return qt_->action && qt_->action->isChecked(); }

void WMenuItem::Enable(bool on) {
    if (qt_->action) qt_->action->setEnabled(on);
}

bool WMenuItem::IsEnabled() const { return qt_->action && qt_->action->isEnabled(); }

void WMenuItem::SetText(const std::string& caption) {
    if (qt_->action) qt_->action->setText(toQ(caption));
}

std::string WMenuItem::GetText() const { return qt_->action ? qt_->action->text().toStdString() : std::string(); }

void WMenuItem::SetHint(const std::string& hint) {
    hint_ = hint;
    if (qt_->action) qt_->action->setStatusTip(toQ(hint));
}

// Read from the item's own copy because a popup's hint is not set as a status tip when it is
// inserted.
std::string WMenuItem::GetHint() const { return hint_; }

void WMenuItem::SetBitmap(const WBitmap& bitmap) {
    if (qt_->action) qt_->action->setIcon(QIcon(bitmap.ToQPixmap()));
}

WMenu::WMenu() : WMenu(new QMenuBar) {}

WMenu::WMenu(QWidget* container) : qt_(std::make_unique<WMenuItem::Handles>()) {
    qt_->container = container;
    // The root has a container but no action, so calls such as Enable or SetText do nothing on it.
    root_.reset(new WMenuItem(this, container));
}

WMenu::~WMenu() {
    // The form is told first, while the items and the bar still exist; then the items go, and last
    // the container, unless Qt has already deleted it.
    if (owner_) owner_->menuGone(this);
    root_.reset();
    if (qt_->container) delete qt_->container.data();
}

bool WMenu::Create(const std::vector<WMenuEntry>& table) {
    while (root_->GetItemCount() > 0) root_->RemoveItem(root_->GetItemCount() - 1);
    std::size_t index = 0;
    // build also returns true when it stops at a line below level 1, so the index must show that
    // the whole table was used. After a failure the menu is empty; its former entries are not
    // restored.
    if (root_->build(table, index, 1) && index == table.size()) return true;
    while (root_->GetItemCount() > 0) root_->RemoveItem(root_->GetItemCount() - 1);
    return false;
}

void WMenu::SetOwnerForm(WForm* form) {
    if (owner_ == form) return;
    // The old form is told while owner_ still points to it, the new one after owner_ is set.
    // Passing null only detaches.
    if (owner_) owner_->menuGone(this);
    owner_ = form;
    if (form) form->menuAdopted(this);
}

QWidget* WMenu::container() const { return qt_->container; }

// Null for a popup menu, which is how InsertItem's handler tells bars from context menus.
QMenuBar* WMenu::GetMenuBar() const { return qobject_cast<QMenuBar*>(qt_->container.data()); }

void WMenu::routeCommand(WMenuItem* item) {
    if (!owner_) return;
    WCommandEventData data;
    data.id = item->GetId();
    owner_->FireEvent(WEvent::Command, &data);
}

WPopupMenu::WPopupMenu() : WMenu(new QMenu) {
    // The menu's own opening fires on the WPopupMenu; its submenus fire on their items through the
    // connection made in InsertItem.
    QObject::connect(GetQMenu(), &QMenu::aboutToShow, GetQMenu(), [this] { FireEvent(WEvent::PopupMenuInit); });
}

QMenu* WPopupMenu::GetQMenu() const { return qobject_cast<QMenu*>(container()); }

// The first entry wins when a name occurs twice.
WPopupMenu* FindNamedPopupMenu(const NamedPopupMenus& menus, const std::string& name) {
    for (const auto& [named, menu] : menus)
        if (named == name)
            return menu;
    return nullptr;
}

void WPopupMenu::Popup(int x, int y) {
    if (QMenu* menu = GetQMenu()) menu->popup(QPoint(x, y));
}

void WPopupMenu::Close() {
    if (QMenu* menu = GetQMenu()) menu->hide();
}

bool WPopupMenu::IsOpen() const {
    QMenu* menu = GetQMenu();
    return menu && menu->isVisible();
}
