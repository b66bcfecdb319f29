// Menus: menu bars and popup menus built from menu tables (the lines of a menu resource),
// items found by command id, check, enable and caption changes, items added and removed at
// run time. A chosen item raises Click (30) on itself; when no handler takes it, the owner
// form receives a Command event with the id. Popups raise PopupMenuInit (96) before they open.
#pragma once

#include "platform/forms/wobject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class WBitmap;
class WForm;
class WMenu;

namespace WMenuState {
inline constexpr unsigned Checked = 1;
inline constexpr unsigned Disabled = 2;
// An item that can carry a check mark although it starts without one. Items without it and
// without Checked are plain commands and show no check box until the program checks them.
inline constexpr unsigned Checkable = 4;
}  // namespace WMenuState

// One line of a menu table. Level 1 lines are the menu's own entries, level n+1 lines belong
// to the level-n popup above them.
struct WMenuEntry {
    enum class Kind { Item, Popup, Separator };
    int level = 1;
    Kind kind = Kind::Item;
    int id = 0;
    std::string caption;  // "&" marks the access key
    unsigned state = 0;   // WMenuState flags
    std::string hint;

    static WMenuEntry Item(int level, int id, std::string caption, unsigned state = 0, std::string hint = {}) {
        return {level, Kind::Item, id, std::move(caption), state, std::move(hint)};
    }
    static WMenuEntry Popup(int level, std::string caption) { return {level, Kind::Popup, 0, std::move(caption), 0, {}}; }
    static WMenuEntry Separator(int level) { return {level, Kind::Separator, 0, {}, 0, {}}; }
};

class WMenuItem : public WObject {
public:
    ~WMenuItem() override;

    int GetId() const { return id_; }
    bool IsPopup() const;
    bool IsSeparator() const { return separator_; }

    // Checking (or unchecking) an item makes it a check item from then on.
    void SetChecked(bool on);
    bool GetChecked() const;
    void Enable(bool on = true);
    bool IsEnabled() const;
    void SetText(const std::string& caption);
    std::string GetText() const;
    void SetHint(const std::string& hint);
    std::string GetHint() const;
    void SetBitmap(const WBitmap& bitmap);

    // The entries of a popup (or of a whole menu, for its root).
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    WMenuItem* GetItem(int index) const;
    WMenuItem* FindItem(int id) const;  // searches all levels below
    // Adds an entry in front of `position` (past the end: at the end); nested levels are not
    // taken from here: add them to the returned popup.
    WMenuItem* InsertItem(int position, const WMenuEntry& entry);
    bool RemoveItem(int position);

    QAction* GetAction() const;
    WMenu* GetMenu() const { return menu_; }

private:
    friend class WMenu;
    WMenuItem(WMenu* menu, QWidget* container);
    void triggered();
    bool build(const std::vector<WMenuEntry>& table, std::size_t& index, int level);

    struct Handles;  // the item's Qt objects, which Qt may delete first
    WMenu* menu_;
    std::unique_ptr<Handles> qt_;
    int id_ = 0;
    bool separator_ = false;
    std::string hint_;
    std::vector<std::unique_ptr<WMenuItem>> items_;
};

// A menu bar.
class WMenu : public WObject {
public:
    WMenu();
    ~WMenu() override;

    // Builds the entries of the table; false (and nothing built) when its levels do not nest.
    bool Create(const std::vector<WMenuEntry>& table);

    int GetItemCount() const { return root_->GetItemCount(); }
    WMenuItem* GetItem(int index) const { return root_->GetItem(index); }
    WMenuItem* FindItem(int id) const { return root_->FindItem(id); }
    WMenuItem* InsertItem(int position, const WMenuEntry& entry) { return root_->InsertItem(position, entry); }
    bool RemoveItem(int position) { return root_->RemoveItem(position); }

    // The form that receives the Command events of items no handler took. Showing a bar on a
    // form or attaching a context menu to a form's control sets it.
    void SetOwnerForm(WForm* form);
    WForm* GetOwnerForm() const { return owner_; }
    QMenuBar* GetMenuBar() const;

protected:
    explicit WMenu(QWidget* container);
    QWidget* container() const;  // the QMenuBar or QMenu, null once Qt deleted it
    std::unique_ptr<WMenuItem> root_;

private:
    friend class WMenuItem;
    friend class WForm;
    void routeCommand(WMenuItem* item);
    WForm* owner_ = nullptr;
    std::unique_ptr<WMenuItem::Handles> qt_;
};

// A popup menu: a context menu of controls, or one opened by code at a screen position.
class WPopupMenu : public WMenu {
public:
    WPopupMenu();
    // Opens the menu at the screen position without waiting for a choice; the chosen item
    // raises its events later. Raises PopupMenuInit on the menu first.
    void Popup(int x, int y);
    bool IsOpen() const;
    void Close();  // closes the menu when it is open, choosing nothing
    QMenu* GetQMenu() const;
};

// A form's popup menus under the names of their resources ("ID_<form>_GerEditList", ...).
using NamedPopupMenus = std::vector<std::pair<std::string, WPopupMenu*>>;
// The menu of that name among them, or null.
WPopupMenu* FindNamedPopupMenu(const NamedPopupMenus& menus, const std::string& name);
