// Property sheets and wizards: a page area (tabs or a stack) above a row of buttons.
#include "platform/forms/wsheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

// Collects child forms as plain pointers, then builds the sheet around them in windowCreated,
// which goes through the list once, so pages have to be added before it runs. It sets either tabs_
// or stack_, as isWizard decides, and the later code tests those pointers. A click on a tab and a
// call from code both pass through SetActivePage, where PageChange handlers can refuse before
// active_ moves.
int WPropertySheet::AddPage(WModelessDialog* page, const std::string& caption) {
    pages_.push_back({page, caption});
    return GetPageCount() - 1;
}

WModelessDialog* WPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)].form : nullptr;
}

std::string WPropertySheet::GetPageCaption(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)].caption : std::string();
}

QAbstractButton* WPropertySheet::addButton(const char* text, std::function<void()> action) {
    auto* button = new QPushButton(QString::fromUtf8(text), buttons_);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    buttons_->layout()->addWidget(button);
    return button;
}

void WPropertySheet::windowCreated() {
    QWidget* client = GetClientWidget();
    QWidget* area;
    if (isWizard()) area = stack_ = new QStackedWidget(client);
    else area = tabs_ = new QTabWidget(client);
    buttons_ = new QWidget(client);
    auto* row = new QHBoxLayout(buttons_);
    row->addStretch();

    int width = 0, height = 0;
    for (auto& page : pages_) {
        if (!page.form->IsCreated()) page.form->Create(this);
        QWidget* widget = page.form->GetWidget();
        if (!widget) continue;
        // Width and height are maximised separately, so pages of 400x200 and 300x300 give an area
        // of 400x300.
        width = std::max(width, widget->width());
        height = std::max(height, widget->height());
        if (stack_) stack_->addWidget(widget);
        else tabs_->addTab(widget, QString::fromStdString(page.caption));
    }
    if (tabs_) {
        QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int index) {
            if (index == active_ || !IsRunning()) return;
            // The tab widget has already switched when this signal arrives, so a refusal has to
            // set the old tab again, with signals blocked to keep that from counting as another
            // change.
            if (!SetActivePage(index)) {
                QSignalBlocker block(tabs_);
                tabs_->setCurrentIndex(active_);
            }
        });
        addButton("OK", [this] { EndDialog(1); });
        addButton("Cancel", [this] { EndDialog(0); });
        height += tabs_->tabBar()->sizeHint().height() + 8;
    }
    // With no page active, the first SetActivePage raises no PageChange, so no handler can refuse
    // the opening page.
    active_ = -1;
    if (!pages_.empty()) SetActivePage(0);
    int buttonHeight = buttons_->sizeHint().height();
    area->setGeometry(0, 0, width, height);
    buttons_->setGeometry(0, height, width, buttonHeight);
    // A 300 high page with a 20 high tab bar and a 40 high button row gives 328 for the area and
    // 368 in all.
    SetClientSize(width, height + buttonHeight);
}

bool WPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return false;
    if (active_ >= 0) {
        WPageChangeEventData data;
        data.from = active_;
        data.to = index;
        FireEvent(WEvent::PageChange, &data);
        if (data.cancel) return false;
    }
    // Set before the tab widget moves and before pageShown, so an override of pageShown already
    // sees the new page as active.
    active_ = index;
    if (stack_) stack_->setCurrentIndex(index);
    if (tabs_) {
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    pageShown();
    return true;
}
