// List controls: WComboBox (a drop-down list whose entries carry a value), WListBox and
// WListView (a report view with columns and icons). SelectionChanged (41) is raised for the
// user's choices only, never for a selection made by code. A drop-down list raises it with
// WSelectionEventData (wevent.h): byKey when the user stepped to the entry on the closed box by
// a key (a typed letter, an arrow, Home, End, a page key) or the wheel, false for a pick from the
// open list by a click or Enter, and for PickEntry.
#pragma once

#include "platform/forms/wcontrol.h"

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QTreeWidget;
class WIcon;

class WComboBox : public WControl {
public:
    // Adds an entry at the end (or in sorted place, with WStyle::Sorted); returns its index.
    int AddItem(const std::string& text, const std::string& value = {});
    int InsertItem(int index, const std::string& text, const std::string& value = {});
    bool RemoveItem(int index);
    void Clear();
    int GetCount() const;
    std::string GetItemText(int index) const;
    std::string GetItemValue(int index) const;
    // The value read as a number, as item data was (0 when it is not one).
    std::int64_t GetItemData(int index) const;
    int FindValue(const std::string& value) const;  // -1 when no entry has it
    int FindText(const std::string& text) const;    // exact, without regard to case; -1 if none

    int GetSelected() const;           // -1 when none
    bool SetSelected(int index);       // -1 clears; raises no event
    bool SelectValue(const std::string& value);  // no entry with the value: none selected
    std::string GetSelectedValue() const;
    // The shown text of the selected entry.
    std::string GetText() const override;
    void SetText(const std::string& text) override;  // selects the entry with that text
    void SetDropDownHeight(int pixels);

    // Selects as a user's pick does: raises SelectionChanged.
    bool PickEntry(int index);

    // The list query that fills the box and its columns, "VALUECOLUMN;SHOWNCOLUMN".
    void SetListSource(std::string queryName, std::string listColumns) {
        listQuery_ = std::move(queryName);
        listColumns_ = std::move(listColumns);
    }
    const std::string& GetListQuery() const { return listQuery_; }
    const std::string& GetListColumns() const { return listColumns_; }

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
    WRect placeFor(const WRect& requested) const override;
    QComboBox* combo() const;

private:
    std::string listQuery_, listColumns_;
};

// A list box raises SelectionChanged when the user makes another row current, by a click or
// by keys (arrows, Home, End, page keys, a typed letter), and for a click on the current row.
class WListBox : public WControl {
public:
    int AddItem(const std::string& text, std::int64_t data = 0);
    int InsertItem(int index, const std::string& text, std::int64_t data = 0);
    bool RemoveItem(int index);
    void Clear();
    int GetCount() const;
    std::string GetItemText(int index) const;
    std::int64_t GetItemData(int index) const;
    int FindText(const std::string& text) const;  // exact, without regard to case
    int GetSelected() const;
    bool SetSelected(int index);  // raises no event
    bool PickEntry(int index);    // as a user's pick: raises SelectionChanged
    void ScrollTo(int index);     // scrolls the list so that the entry shows

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
    QWidget* mouseWidget() const override;
    QListWidget* list() const;
};

class WListView : public WControl {
public:
    void SetColumns(const std::vector<std::string>& titles, const std::vector<int>& widths = {});
    int GetColumnCount() const;
    int AddItem(const std::vector<std::string>& cells, const WIcon* icon = nullptr, std::int64_t data = 0);
    bool RemoveItem(int index);
    void Clear();
    int GetCount() const;
    std::string GetItemText(int index, int column = 0) const;
    std::int64_t GetItemData(int index) const;
    int GetSelected() const;
    bool SetSelected(int index);  // raises Select
    // The side of the items' pictures in pixels: 32 large icons, 16 small ones.
    void SetIconSize(int pixels);

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
    QWidget* mouseWidget() const override;
    QTreeWidget* tree() const;
};
