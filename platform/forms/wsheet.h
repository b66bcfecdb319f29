// WPropertySheet (pages on tabs, OK and Cancel; the wizard of wwizard.h shows one page at a
// time): a modal dialog whose pages are child forms. Before the page changes the sheet raises
// PageChange; a handler that sets `cancel` keeps the current page. Create returns 1 after OK
// or Finish and 0 after Cancel or a close.
#pragma once

#include "platform/forms/wform.h"

#include <string>
#include <vector>

class QAbstractButton;
class QStackedWidget;
class QTabWidget;

class WPropertySheet : public WDialog {
public:
    // Adds a page (not yet created: the sheet creates it when it opens).
    int AddPage(WModelessDialog* page, const std::string& caption);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    WModelessDialog* GetPage(int index) const;
    // The page's title: its tab's text, or in a wizard the window's caption while it is current.
    std::string GetPageCaption(int index) const;
    int GetActivePage() const { return active_; }
    // Raises PageChange; false when a handler refused or the index is out of range.
    bool SetActivePage(int index);

protected:
    void windowCreated() override;
    virtual bool isWizard() const { return false; }
    virtual void pageShown() {}
    QWidget* buttonRow() const { return buttons_; }
    QAbstractButton* addButton(const char* text, std::function<void()> action);

private:
    struct Page {
        WModelessDialog* form;
        std::string caption;
    };
    std::vector<Page> pages_;
    int active_ = -1;
    QTabWidget* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* buttons_ = nullptr;
};
