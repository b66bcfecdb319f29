// WTabControl: tabs whose pages are child forms. Changing the tab, by the user or by code,
// raises SelectionChanged (41). In a dialog each tab is chosen by Alt and a key letter of its own
// (wkeyletters.h); the captions read back are those the program set.
#pragma once

#include "platform/forms/wcontrol.h"

#include <string>
#include <vector>

class QTabWidget;
class WIcon;

class WTabControl : public WControl {
public:
    // Inserts an empty tab; returns its index (-1 without a window).
    int InsertTab(int index, const std::string& caption);
    bool RemoveTab(int index);
    int GetTabCount() const;
    // Makes the child form (created with this control or its form as parent) the tab's page;
    // only the selected tab's page is visible.
    bool SetPage(int index, WForm* page);
    WForm* GetPage(int index) const;
    void SetTabText(int index, const std::string& caption);
    std::string GetTabText(int index) const;
    void SetTabIcon(int index, const WIcon& icon);
    void SetItemSize(int width, int height);  // pixels; 0 keeps the natural size
    int GetSelected() const;
    bool SetSelected(int index);  // raises SelectionChanged when the tab changes

protected:
    QWidget* createWidget(QWidget* parent, unsigned style) override;
    bool widgetEvent(QWidget* target, QEvent* event) override;
    QTabWidget* tabs() const;

private:
    std::vector<WForm*> pages_;
};
