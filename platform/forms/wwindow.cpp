// Common window behaviour and the event hook of forms and controls.
#include "platform/forms/wwindow.h"

#include "platform/forms/wkeyboard.h"
#include "platform/forms/wkeyletters.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

// Carries out window operations on a Qt widget that may be missing, so callers of GetWidget have
// to allow for null. attachWidget keeps the widget in a QPointer, which turns null by itself when
// Qt deletes the widget, and installs a Hook that routes its events to the virtual widgetEvent.
// deleteWidget cuts these ties before the widget is destroyed, since the widget can outlive this
// object by one turn of the event loop.
struct WWindow::WidgetRef {
    QPointer<QWidget> widget;
};

class WWindow::Hook : public QObject {
public:
    explicit Hook(WWindow* owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* target = qobject_cast<QWidget*>(watched);
        // True ends the event here, false lets it go on to the widget; an object that is no widget
        // passes through.
        return target ? owner_->widgetEvent(target, event) : false;
    }

private:
    WWindow* owner_;
};

WWindow::WWindow() : widget_(std::make_unique<WidgetRef>()) {}

WWindow::~WWindow() { deleteWidget(); }

QWidget* WWindow::GetWidget() const { return widget_->widget; }

// An earlier widget is not torn down here; deleteWidget does that. `also` is not remembered, so it
// has to be a descendant of `widget`: only then does deleteWidget find it among the children and
// unhook it.
void WWindow::attachWidget(QWidget* widget, QWidget* also) {
    widget_->widget = widget;
    if (!hook_) hook_ = std::make_unique<Hook>(this);
    widget->installEventFilter(hook_.get());
    if (also) also->installEventFilter(hook_.get());
}

// Deferred, because the call may come from inside one of the widget's own events (a click
// handler that closes its form); the widget is hidden and unhooked at once.
void WWindow::deleteWidget() {
    QWidget* widget = widget_->widget;
    // From here on GetWidget returns null, so a second deleteWidget, such as the destructor's
    // after an earlier call, finds nothing to do.
    widget_->widget = nullptr;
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
    // The call may come from inside the hook's own eventFilter, so the hook too is destroyed
    // later. hook_ is null afterwards, and the next attachWidget makes a new one.
    if (hook_) hook_.release()->deleteLater();
}

bool WWindow::widgetEvent(QWidget*, QEvent*) { return false; }

void WWindow::SetText(const std::string& text) {
    if (QWidget* widget = GetWidget()) widget->setWindowTitle(QString::fromStdString(text));
}

std::string WWindow::GetText() const {
    const QWidget* widget = GetWidget();
    return widget ? widget->windowTitle().toStdString() : std::string();
}

// A control that loses its focus by being disabled or hidden hands it back to the list it acts
// on (wkeys::MoveFocusBackFrom), never on to the controls after it.
void WWindow::Enable(bool on) {
    QWidget* widget = GetWidget();
    if (!widget) return;
    // Has to come before setEnabled: Qt moves the focus on by itself when the focused widget is
    // disabled.
    if (!on) wkeys::MoveFocusBackFrom(widget);
    widget->setEnabled(on);
}

bool WWindow::IsEnabled() const {
    const QWidget* widget = GetWidget();
    return widget && widget->isEnabled();
}

void WWindow::Show(bool on) {
    QWidget* widget = GetWidget();
    if (!widget) return;
    if (!on) wkeys::MoveFocusBackFrom(widget);
    widget->setVisible(on);
}

bool WWindow::IsVisible() const {
    const QWidget* widget = GetWidget();
    return widget && !widget->isHidden();
}

bool WWindow::IsMinimized() const {
    const QWidget* widget = GetWidget();
    return widget && widget->isMinimized();
}

bool WWindow::IsMaximized() const {
    const QWidget* widget = GetWidget();
    return widget && widget->isMaximized();
}

void WWindow::Lower() {
    if (QWidget* widget = GetWidget()) widget->lower();
}

WRect WWindow::GetScreenWorkArea() const {
    const QWidget* widget = GetWidget();
    // A missing widget and a widget without a screen both fall back to the primary screen.
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect area = screen->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

// True means the focus was asked for, not that it has arrived: in an inactive window HasFocus
// stays false until the window is activated.
bool WWindow::SetFocus() {
    QWidget* widget = GetWidget();
    if (!widget || !widget->isEnabled()) return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

bool WWindow::HasFocus() const {
    const QWidget* widget = GetWidget();
    return widget && widget->hasFocus();
}

// An invalid font is refused and the old one kept. Without a widget the font is only remembered,
// and fontChanged is not called.
bool WWindow::SetFont(const WFont& font) {
    if (!font.IsValid()) return false;
    const WFont previous = font_;
    font_ = font;
    if (QWidget* widget = GetWidget()) {
        widget->setFont(font.ToQFont());
        fontChanged(previous);
    }
    return true;
}

void WWindow::SetToolTip(const std::string& text) {
    if (QWidget* widget = GetWidget()) wkeys::SetTip(widget, QString::fromStdString(text));
}

std::string WWindow::GetToolTip() const {
    const QWidget* widget = GetWidget();
    return widget ? wkeys::TipOf(widget).toStdString() : std::string();
}

void WWindow::SetRect(const WRect& r) {
    // For a top-level window this places the area inside the frame, whereas MoveFrameTo places the
    // frame.
    if (QWidget* widget = GetWidget()) widget->setGeometry(r.x, r.y, r.width, r.height);
}

WRect WWindow::GetFrameRect() const {
    const QWidget* widget = GetWidget();
    if (!widget) return {};
    const QRect g = widget->frameGeometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void WWindow::MoveFrameTo(int x, int y) {
    if (QWidget* widget = GetWidget()) widget->move(x, y);  // a top-level window's move places its frame
}

void WWindow::SetMaximized(bool on) {
    // Changes the maximized flag alone, so a minimized window stays minimized.
    if (QWidget* widget = GetWidget())
        widget->setWindowState(on ? widget->windowState() | Qt::WindowMaximized : widget->windowState() & ~Qt::WindowMaximized);
}

WRect WWindow::GetRect() const {
    const QWidget* widget = GetWidget();
    if (!widget) return {};
    const QRect g = widget->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void WWindow::Invalidate() {
    // Queues the painting, and several calls may merge into one; Update paints before it returns.
    if (QWidget* widget = GetWidget()) widget->update();
}

void WWindow::Update() {
    if (QWidget* widget = GetWidget()) widget->repaint();
}

int VirtualKeyOfQtKey(int key) {
    // Qt numbers these keys by their ASCII characters, as Windows does: Key_A is 65 in both.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    // The function keys run on without gaps in both numberings: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as Backtab; both give 9, so the direction has to be read from the Shift
    // state.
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
    // 0 stands for a key without a number here, such as punctuation.
    default: return 0;
    }
}
