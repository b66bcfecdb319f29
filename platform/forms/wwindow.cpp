// Common window behaviour and the event hook of forms and controls.
#include "platform/forms/wwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

class WWindow::Hook : public QObject {
public:
    explicit Hook(WWindow* owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* target = qobject_cast<QWidget*>(watched);
        return target ? owner_->widgetEvent(target, event) : false;
    }

private:
    WWindow* owner_;
};

WWindow::WWindow() = default;

WWindow::~WWindow() { deleteWidget(); }

void WWindow::attachWidget(QWidget* widget, QWidget* also) {
    widget_ = widget;
    if (!hook_) hook_ = std::make_unique<Hook>(this);
    widget->installEventFilter(hook_.get());
    if (also) also->installEventFilter(hook_.get());
}

// Deferred, because the call may come from inside one of the widget's own events (a click
// handler that closes its form); the widget is hidden and unhooked at once.
void WWindow::deleteWidget() {
    QWidget* widget = widget_;
    widget_ = nullptr;
    if (widget) {
        // Nothing of the widget may reach this object any more: no filtered events, no signals
        // (the handlers capture this object, which may be gone before the widget is).
        for (QObject* child : widget->findChildren<QObject*>()) {
            if (hook_) child->removeEventFilter(hook_.get());
            child->disconnect();
        }
        if (hook_) widget->removeEventFilter(hook_.get());
        widget->disconnect();
        widget->hide();
        widget->deleteLater();
    }
    if (hook_) hook_.release()->deleteLater();
}

bool WWindow::widgetEvent(QWidget*, QEvent*) { return false; }

void WWindow::SetText(const std::string& text) {
    if (widget_) widget_->setWindowTitle(QString::fromStdString(text));
}

std::string WWindow::GetText() const { return widget_ ? widget_->windowTitle().toStdString() : std::string(); }

void WWindow::Enable(bool on) {
    if (widget_) widget_->setEnabled(on);
}

bool WWindow::IsEnabled() const { return widget_ && widget_->isEnabled(); }

void WWindow::Show(bool on) {
    if (widget_) widget_->setVisible(on);
}

bool WWindow::IsVisible() const { return widget_ && !widget_->isHidden(); }

bool WWindow::IsMinimized() const { return widget_ && widget_->isMinimized(); }

bool WWindow::IsMaximized() const { return widget_ && widget_->isMaximized(); }

void WWindow::Lower() {
    if (widget_) widget_->lower();
}

WRect WWindow::GetScreenWorkArea() const {
    const QScreen* screen = widget_ && widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect area = screen->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

bool WWindow::SetFocus() {
    if (!widget_ || !widget_->isEnabled()) return false;
    widget_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool WWindow::HasFocus() const { return widget_ && widget_->hasFocus(); }

bool WWindow::SetFont(const WFont& font) {
    if (!font.IsValid()) return false;
    const WFont previous = font_;
    font_ = font;
    if (widget_) {
        widget_->setFont(font.ToQFont());
        fontChanged(previous);
    }
    return true;
}

void WWindow::SetToolTip(const std::string& text) {
    if (widget_) widget_->setToolTip(QString::fromStdString(text));
}

std::string WWindow::GetToolTip() const { return widget_ ? widget_->toolTip().toStdString() : std::string(); }

void WWindow::SetRect(const WRect& r) {
    if (widget_) widget_->setGeometry(r.x, r.y, r.width, r.height);
}

WRect WWindow::GetRect() const {
    if (!widget_) return {};
    QRect g = widget_->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void WWindow::Invalidate() {
    if (widget_) widget_->update();
}

void WWindow::Update() {
    if (widget_) widget_->repaint();
}

int VirtualKeyOfQtKey(int key) {
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}
