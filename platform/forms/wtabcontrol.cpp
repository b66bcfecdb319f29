// Tab control over QTabWidget; pages are the windows of child forms.
#include "platform/forms/wtabcontrol.h"

#include "platform/forms/wform.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wkeyletters.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The tab widget does not take a new font of the window it lies in by itself (its tab bar is
// styled); this hands the window's font to it, and so to the tab captions, at each change.
class ParentFontFollower : public QObject {
public:
    explicit ParentFontFollower(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange && watched == tabs_->parentWidget())
            tabs_->setFont(tabs_->parentWidget()->font());
        return false;
    }

private:
    QTabWidget* tabs_;
};

}  // namespace

QTabWidget* WTabControl::tabs() const { return qobject_cast<QTabWidget*>(GetWidget()); }

QWidget* WTabControl::createWidget(QWidget* parent, unsigned) {
    auto* tabs = new QTabWidget(parent);
    if (parent) parent->installEventFilter(new ParentFontFollower(tabs));
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this] { FireEvent(WEvent::SelectionChanged); });
    return tabs;
}

bool WTabControl::widgetEvent(QWidget* target, QEvent* event) {
    // The tab bar's item size comes from a style sheet, and a bar with a style sheet keeps the
    // font it had when it was styled: it is handed the control's new font here.
    if (event->type() == QEvent::FontChange && target == GetWidget()) {
        if (auto* t = tabs()) t->tabBar()->setFont(t->font());
    }
    return WControl::widgetEvent(target, event);
}

int WTabControl::InsertTab(int index, const std::string& caption) {
    auto* t = tabs();
    if (!t) return -1;
    if (index < 0 || index > t->count()) index = t->count();
    QSignalBlocker block(t);
    int at = t->insertTab(index, new QWidget, QString::fromStdString(caption));
    pages_.insert(pages_.begin() + at, nullptr);
    return at;
}

bool WTabControl::RemoveTab(int index) {
    auto* t = tabs();
    if (!t || index < 0 || index >= t->count()) return false;
    QSignalBlocker block(t);
    QWidget* page = t->widget(index);
    t->removeTab(index);
    if (!pages_[static_cast<std::size_t>(index)]) delete page;
    pages_.erase(pages_.begin() + index);
    return true;
}

int WTabControl::GetTabCount() const { return tabs() ? tabs()->count() : 0; }

bool WTabControl::SetPage(int index, WForm* page) {
    auto* t = tabs();
    if (!t || index < 0 || index >= t->count() || !page || !page->GetWidget()) return false;
    QSignalBlocker block(t);
    int current = t->currentIndex();
    QString caption = t->tabText(index);
    const QVariant plainCaption = t->tabBar()->tabData(index);
    QIcon icon = t->tabIcon(index);
    QWidget* old = t->widget(index);
    t->removeTab(index);
    if (!pages_[static_cast<std::size_t>(index)]) delete old;
    t->insertTab(index, page->GetWidget(), icon, caption);
    t->tabBar()->setTabData(index, plainCaption);
    pages_[static_cast<std::size_t>(index)] = page;
    t->setCurrentIndex(current);
    // A form's window may have been shown or hidden before; the tab decides from now on.
    page->GetWidget()->setVisible(t->currentIndex() == index);
    return true;
}

WForm* WTabControl::GetPage(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void WTabControl::SetTabText(int index, const std::string& caption) {
    if (auto* t = tabs()) {
        t->setTabText(index, QString::fromStdString(caption));
        wkeys::KeepTabKeyLetter(t->tabBar(), index);
    }
}

std::string WTabControl::GetTabText(int index) const {
    return tabs() ? wkeys::TabCaptionOf(tabs()->tabBar(), index).toStdString() : std::string();
}

void WTabControl::SetTabIcon(int index, const WIcon& icon) {
    if (auto* t = tabs()) t->setTabIcon(index, icon.ToQIcon());
}

void WTabControl::SetItemSize(int width, int height) {
    auto* t = tabs();
    if (!t) return;
    QString style;
    if (width > 0) style += QStringLiteral("min-width: %1px;").arg(width);
    if (height > 0) style += QStringLiteral("min-height: %1px;").arg(height);
    t->tabBar()->setStyleSheet(style.isEmpty() ? QString() : QStringLiteral("QTabBar::tab { %1 }").arg(style));
}

int WTabControl::GetSelected() const { return tabs() ? tabs()->currentIndex() : -1; }

bool WTabControl::SetSelected(int index) {
    auto* t = tabs();
    if (!t || index < 0 || index >= t->count()) return false;
    t->setCurrentIndex(index);
    return true;
}
