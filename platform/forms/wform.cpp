// Forms: window creation from the form's resource, the close and destroy protocol, the resize
// rule of the controls, tab order, and the user events that any thread may post to a form.
#include "platform/forms/wform.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wkeyboard.h"
#include "platform/forms/wkeyletters.h"
#include "platform/forms/wlabelfit.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmousehold.h"
#include "platform/forms/wprogramfont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

// Forms that have a window, guarded for posts from other threads.
std::mutex liveMutex;
std::unordered_set<WForm*> liveForms;

const QEvent::Type userEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type closeRequestType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type dropFilesType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The control that has the focus shows it from the moment the window opens, as it does once the
// Tab key has moved it: the style draws the focus of combo boxes, option buttons and tab bars
// only in a window marked so.
void showFocusFromTheStart(QWidget* window) { window->setAttribute(Qt::WA_KeyboardFocusChange); }

// One dropped file, delivered later as the form's DropFiles event.
struct DropFilesEvent : QEvent {
    explicit DropFilesEvent(std::string f) : QEvent(dropFilesType), file(std::move(f)) {}
    std::string file;
};

// The class library's private message: {event number, data}. The data is freed with the
// event unless a handler released it, also when the event is never delivered.
struct UserEvent : QEvent {
    UserEvent(int n, WUserData d) : QEvent(userEventType), number(n), data(std::move(d)) {}
    int number;
    WUserData data;
};

// The frame of every form: an optional menu bar on top, the client area below it.
template <class Base>
class FrameWindow : public Base {
public:
    FrameWindow(QWidget* parent, Qt::WindowFlags flags) : Base(parent, flags) {
        client = new QWidget(this);
        client->setObjectName(QStringLiteral("client"));
    }
    int menuHeight() const {
        if (!menuBar || menuBar->isHidden()) return 0;
        int h = menuBar->heightForWidth(this->width());
        return h > 0 ? h : menuBar->sizeHint().height();
    }
    void arrange() {
        int mh = menuHeight();
        if (menuBar) menuBar->setGeometry(0, 0, this->width(), mh);
        client->setGeometry(0, mh, this->width(), std::max(0, this->height() - mh));
    }
    void resizeEvent(QResizeEvent* event) override {
        Base::resizeEvent(event);
        arrange();
    }
    // A new font changes the menu bar's height; a bar kept at the old height would hide
    // every title behind its overflow button.
    void changeEvent(QEvent* event) override {
        Base::changeEvent(event);
        if (event->type() == QEvent::FontChange) arrange();
    }
    QWidget* client;
    QPointer<QMenuBar> menuBar;
};

using FormWindow = FrameWindow<QWidget>;

class DialogWindow : public FrameWindow<QDialog> {
public:
    using FrameWindow<QDialog>::FrameWindow;
    // Escape and the close box both arrive as a close request of the form.
    void reject() override {
        if (onReject) onReject();
    }
    void done(int value) override {
        ending = true;
        FrameWindow<QDialog>::done(value);
        ending = false;
    }
    // A running dialog ends only by done (EndDialog): any other hiding, such as the one a
    // change of window flags makes while it re-creates the window, leaves it running.
    void setVisible(bool visible) override {
        if (!visible && running && !ending) {
            QWidget::setVisible(false);
            return;
        }
        FrameWindow<QDialog>::setVisible(visible);
    }
    std::function<void()> onReject;
    bool running = false;
    bool ending = false;
};

QWidget* clientOf(QWidget* window) {
    if (auto* w = dynamic_cast<FormWindow*>(window)) return w->client;
    if (auto* w = dynamic_cast<DialogWindow*>(window)) return w->client;
    return window;
}

void setMenuBarOf(QWidget* window, QMenuBar* bar) {
    if (auto* w = dynamic_cast<FormWindow*>(window)) {
        w->menuBar = bar;
        w->arrange();
    } else if (auto* w = dynamic_cast<DialogWindow*>(window)) {
        w->menuBar = bar;
        w->arrange();
    }
}

// Turns one window flag on or off. A window that exists gets the flag on its native window in
// place; QWidget::setWindowFlags would hide and re-create it, and a visible window would then
// be gone until shown again.
void changeWindowFlag(QWidget* window, Qt::WindowType flag, bool on) {
    QWindow* handle = window->testAttribute(Qt::WA_WState_Created) ? window->windowHandle() : nullptr;
    if (!handle) {
        window->setWindowFlag(flag, on);
        return;
    }
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(flag) == on) return;
    flags.setFlag(flag, on);
    window->overrideWindowFlags(flags);
    Qt::WindowFlags native = handle->flags();
    native.setFlag(flag, on);
    handle->setFlags(native);
}

// Puts the window's centre on the centre of the owner's window, or of the screen when there
// is no owner or it is not shown, keeping the window on that screen.
void centreWindow(QWidget* window, QWidget* owner) {
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    if (ownerWindow && !ownerWindow->isVisible()) ownerWindow = nullptr;
    QScreen* screen = ownerWindow ? ownerWindow->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect over = ownerWindow ? ownerWindow->frameGeometry() : area;
    // The frame is known once a window is shown; until then the owner's frame stands for it.
    const QWidget* framed = ownerWindow ? ownerWindow : window;
    const QRect inner = framed->geometry(), outer = framed->frameGeometry();
    const QSize size = window->size() + QSize(outer.width() - inner.width(), outer.height() - inner.height());
    QPoint topLeft(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    window->move(topLeft);
}

// The frame, modality and background the resource asks of a top-level window.
void applyFrame(QWidget* window, const WFormResource& resource) {
    switch (resource.frame) {
    case WFormFrame::Normal: break;
    case WFormFrame::Splash: window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint); break;
    case WFormFrame::CaptionOnly:
        window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        break;
    }
    if (resource.applicationModal) window->setWindowModality(Qt::ApplicationModal);
    if (resource.backgroundColor >= 0) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(resource.backgroundColor)));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
    }
}

int menuHeightOf(QWidget* window) {
    if (auto* w = dynamic_cast<FormWindow*>(window)) return w->menuHeight();
    if (auto* w = dynamic_cast<DialogWindow*>(window)) return w->menuHeight();
    return 0;
}

void arrangeFrame(QWidget* window) {
    if (auto* w = dynamic_cast<FormWindow*>(window)) w->arrange();
    if (auto* w = dynamic_cast<DialogWindow*>(window)) w->arrange();
}

// The font text of `font` at another point size, keeping face and style.
std::string withPointSize(const WFont& font, int pointSize) {
    const WFontDescription& d = font.GetDescription();
    return std::to_string(pointSize) + "." + d.face + (d.bold ? ".Bold" : "") + (d.italic ? ".Italic" : "");
}

// The program's font size and the application font it started with (for message boxes and
// file dialogs, which have no resource font of their own).
constexpr int kResourcePointSize = 8;
int programFontSize = kResourcePointSize;

const QFont& startFont() {
    static const QFont font = QApplication::font();
    return font;
}

// Pixels back to dialog units, rounded to the nearest unit (the inverse of the conversion).
int pixelsToDialog(int pixels, int base, int unitsPerBase) {
    if (base <= 0) return pixels;
    const int scaled = pixels * unitsPerBase;
    return scaled >= 0 ? (2 * scaled + base) / (2 * base) : -((-2 * scaled + base) / (2 * base));
}

}  // namespace

// Receives the form's posted events on the GUI thread. Once the window is gone it is marked
// dead, so events still queued are dropped (and their data freed) instead of delivered.
class UserEventSink : public QObject {
public:
    explicit UserEventSink(WForm* f) : form(f) {}
    void customEvent(QEvent* event) override {
        if (dead) return;
        if (event->type() == userEventType) {
            auto* posted = static_cast<UserEvent*>(event);
            WUserEventData data;
            data.number = posted->number;
            data.data = std::move(posted->data);
            form->FireEvent(WEvent::User, &data);
        } else if (event->type() == closeRequestType) {
            form->Close();
        } else if (event->type() == dropFilesType) {
            WDropFilesEventData data;
            data.files.push_back(static_cast<DropFilesEvent*>(event)->file);
            form->FireEvent(WEvent::DropFiles, &data);
        }
    }
    WForm* form;
    bool dead = false;
};

struct WForm::WindowRefs {
    QPointer<QWidget> client;
    QPointer<QWidget> owner;
    QPoint placedAt;
};

WForm::WForm() : qt_(std::make_unique<WindowRefs>()) {}

WForm::~WForm() {
    if (IsCreated()) releaseWindow(false);
    for (WForm* child : childForms_) child->parentForm_ = nullptr;
    if (parentForm_) std::erase(parentForm_->childForms_, this);
    for (WControl* control : controls_) control->form_ = nullptr;
    controls_.clear();
    for (WMenu* menu : menus_) menu->owner_ = nullptr;
}

void WForm::menuAdopted(WMenu* menu) {
    if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

void WForm::menuGone(WMenu* menu) {
    std::erase(menus_, menu);
    if (menu_ == menu) menu_ = nullptr;
}

QWidget* WForm::createWindow(QWidget* parent) {
    return new FormWindow(parent, parent && !parent->isWindow() ? Qt::Widget : Qt::WindowFlags());
}

bool WForm::Create(WForm* owner) {
    return createCommon(nullptr, owner ? owner->GetWidget() : nullptr, !resource_.hidden);
}

bool WForm::createCommon(QWidget* parentWidget, QWidget* ownerWidget, bool show) {
    if (IsCreated()) return false;
    EnsureGuiApplication();
    QWidget* window = createWindow(parentWidget ? parentWidget : ownerWidget);
    if (!parentWidget) {
        window->setWindowFlag(Qt::Window, true);
        applyFrame(window, resource_);
    } else {
        window->setWindowFlags(Qt::Widget);
    }
    attachWidget(window, clientOf(window));
    qt_->client = clientOf(window);
    if (!GetName().empty()) window->setObjectName(QString::fromStdString(GetName()));

    WFont font(resource_.font);
    if (!font.IsValid()) font.Create("8.MS Sans Serif");
    originalClientWidth_ = originalClientHeight_ = -1;  // nothing to place anew yet
    SetFont(font);
    baseUnits_ = BaseUnitsOfFont(font.ToQFont());
    window->setWindowTitle(QString::fromStdString(resource_.caption));

    WRect px = DialogToPixels(resource_.dialogRect);
    if (px.width > 0 && px.height > 0) {
        if (parentWidget) window->setGeometry(px.x, px.y, px.width, px.height);
        else {
            window->move(px.x, px.y);
            window->resize(px.width, px.height);
        }
        originalClientWidth_ = px.width;
        originalClientHeight_ = px.height;
    } else {
        originalClientWidth_ = window->width();
        originalClientHeight_ = window->height();
    }
    if (!resource_.sizable && !parentWidget) window->setFixedSize(window->size());
    // A window without a place of its own opens centred when it is first shown.
    qt_->owner = ownerWidget;
    centreOnShow_ = !parentWidget && resource_.dialogRect.x == 0 && resource_.dialogRect.y == 0;
    qt_->placedAt = window->pos();
    if (auto* frame = dynamic_cast<FormWindow*>(window)) frame->arrange();
    if (auto* frame = dynamic_cast<DialogWindow*>(window)) {
        frame->arrange();
        frame->onReject = [this] { closeByUser(); };
    }

    auto* sink = new UserEventSink(this);
    {
        std::lock_guard lock(liveMutex);
        sink_ = sink;
        liveForms.insert(this);
    }
    closing_ = false;
    windowCreated();
    FireEvent(WEvent::Create);
    // A window of its own takes the program's font size once its controls exist, so that they
    // and their own fonts move as they do when a page's font changes; a Create handler that
    // chose another size keeps it.
    const int step = programFontSize - kResourcePointSize;
    if (!parentWidget && IsCreated() && step != 0 && GetFont().IsValid() &&
        GetFont().GetDescription().pointSize == font.GetDescription().pointSize)
        SetFont(withPointSize(font, std::max(1, font.GetDescription().pointSize + step)));
    if (show && IsCreated()) {
        placeWindow();
        window->show();
    }
    return IsCreated();
}

void WForm::placeWindow() {
    QWidget* window = GetWidget();
    if (!window || !centreOnShow_) return;
    centreOnShow_ = false;
    // A Create handler that placed the window itself keeps its place.
    if (window->pos() == qt_->placedAt) centreWindow(window, qt_->owner);
}

void WForm::CenterOver(const WWindow* owner) {
    QWidget* window = GetWidget();
    QWidget* ownerWindow = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    if (!window || !ownerWindow || !ownerWindow->isVisible()) return;
    centreWindow(window, ownerWindow);
}

bool WModelessDialog::Create(WWindow* parent) {
    QWidget* parentWidget = nullptr;
    WForm* form = nullptr;
    if (auto* f = dynamic_cast<WForm*>(parent)) {
        form = f;
        parentWidget = f->GetClientWidget();
    } else if (auto* c = dynamic_cast<WControl*>(parent)) {
        form = c->GetForm();
        parentWidget = c->GetWidget();
    } else if (parent) {
        parentWidget = parent->GetWidget();
    }
    if (parent && !parentWidget) return false;
    if (!createCommon(parentWidget, nullptr, !GetFormResource().hidden)) return false;
    if (form) {
        parentForm_ = form;
        form->childForms_.push_back(this);
    }
    return true;
}

void WForm::releaseWindow(bool raiseDestroy) {
    {
        std::lock_guard lock(liveMutex);
        liveForms.erase(this);
        if (sink_) {
            static_cast<UserEventSink*>(sink_)->dead = true;
            sink_->deleteLater();
            sink_ = nullptr;
        }
    }
    if (raiseDestroy) FireEvent(WEvent::Destroy);
    // Child forms go with their parent's window, each with its own Destroy event.
    for (WForm* child : std::vector<WForm*>(childForms_))
        if (child->IsCreated()) child->releaseWindow(raiseDestroy);
    // From the destructor the members that pointed at the controls are gone already.
    if (!raiseDestroy) {
        for (auto& entry : owned_) entry.clearMember = nullptr;
    }
    DestroyControls();
    if (menu_ && menu_->GetMenuBar()) {
        menu_->GetMenuBar()->hide();
        menu_->GetMenuBar()->setParent(nullptr);
    }
    if (auto* frame = dynamic_cast<DialogWindow*>(GetWidget())) frame->onReject = nullptr;
    deleteWidget();
    qt_->client = nullptr;
    if (parentForm_) {
        std::erase(parentForm_->childForms_, this);
        parentForm_ = nullptr;
    }
}

bool WForm::Destroy() {
    if (!IsCreated()) return false;
    releaseWindow(true);
    return true;
}

bool WForm::Close() {
    if (!IsCreated() || closing_) return false;
    WQueryCloseEventData query;
    FireEvent(WEvent::QueryClose, &query);
    if (query.cancel || !IsCreated()) return !IsCreated();
    closing_ = true;
    bool taken = FireEvent(WEvent::Close);
    closing_ = false;
    if (!taken && IsCreated()) defaultClose();
    return !IsCreated();
}

void WForm::defaultClose() { Destroy(); }

void WForm::closeByUser() {
    if (cancelButton_) cancelButton_->Click();
    else Close();
}

bool WForm::PostClose() {
    std::lock_guard lock(liveMutex);
    if (!liveForms.contains(this) || !sink_) return false;
    QCoreApplication::postEvent(sink_, new QEvent(closeRequestType));
    return true;
}

bool PostUserEvent(WForm* form, int number, WUserData& data) {
    std::lock_guard lock(liveMutex);
    if (!form || !liveForms.contains(form) || !form->sink_) return false;
    QCoreApplication::postEvent(form->sink_, new UserEvent(number, std::move(data)));
    return true;
}

bool PostDropFiles(WForm* form, const std::string& file) {
    std::lock_guard lock(liveMutex);
    if (!form || file.empty() || !liveForms.contains(form) || !form->sink_) return false;
    QCoreApplication::postEvent(form->sink_, new DropFilesEvent(file));
    return true;
}

bool PostUserEvent(WForm* form, int number, std::intptr_t value) {
    WUserData data(value);
    return PostUserEvent(form, number, data);
}

bool WForm::widgetEvent(QWidget* target, QEvent* event) {
    if (target == qt_->client) {
        if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            clientResized(resize->size().width(), resize->size().height());
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Close:
        // The window stays until the form's close protocol says otherwise.
        event->ignore();
        if (!closing_) closeByUser();
        return true;
    case QEvent::Show:
        if (target->isWindow()) showFocusFromTheStart(target);
        placeWindow();  // a form created hidden and shown later
        FireEvent(WEvent::Show);
        return false;
    case QEvent::Hide:
        FireEvent(WEvent::Hide);
        return false;
    case QEvent::KeyPress:
        // A key no control of the form took comes up from the control that has the focus.
        return formKey(static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

// Enter presses the button that has the focus, else the form's default button; F1 raises the
// form's Help event. A key the form leaves goes on to the form around it (a tab page's to the
// window's), so the innermost form with a default button or a help handler takes it.
bool WForm::formKey(QKeyEvent* key) {
    if (wkeys::IsHelpKey(key)) return FireEvent(WEvent::Help);
    if (!wkeys::IsEnterKey(key)) return false;
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && GetWidget()->isAncestorOf(focused)) {
        // A held key presses once.
        if (!key->isAutoRepeat() && focused->isEnabled()) focused->click();
        return true;
    }
    if (key->isAutoRepeat()) return hasDefaultButton();
    return pressDefaultButton();
}

bool WForm::hasDefaultButton() const { return defaultButton_ != nullptr; }

bool WForm::pressDefaultButton() {
    if (!defaultButton_) return false;
    // A disabled default button takes the key and does nothing, as a hidden one that only
    // catches Enter does.
    defaultButton_->Click();
    return true;
}

void WForm::PlaceControl(WControl* control, const WRect& dialogUnits) {
    if (!control || !control->GetWidget()) return;
    control->SetDialogRect(dialogUnits);
    control->SetRect(DialogToPixels(dialogUnits));
    if (originalClientWidth_ >= 0 && qt_->client)
        control->ApplyResize(qt_->client->width() - originalClientWidth_, qt_->client->height() - originalClientHeight_);
}

void WForm::clientResized(int width, int height) {
    if (originalClientWidth_ < 0) return;
    int dx = width - originalClientWidth_, dy = height - originalClientHeight_;
    for (WControl* control : controls_) control->ApplyResize(dx, dy);
    WSizeEventData data;
    data.width = width;
    data.height = height;
    FireEvent(WEvent::Size, &data);
}

// Dialog units follow the form's font, as they do for a dialog made with that font: the
// controls are placed anew from their places in dialog units, controls with a font of their
// own follow the change of point size, and a window grows or shrinks by as much as its design
// size changes, keeping whatever the user added to it. A tab page keeps the size its tab
// control gives it; the resize rules then fit its controls into it.
void WForm::fontChanged(const WFont& previous) {
    if (!qt_->client || originalClientWidth_ < 0) return;
    const WDialogBaseUnits before = baseUnits_;
    const WDialogBaseUnits after = BaseUnitsOfFont(GetFont().ToQFont());
    if (previous.IsValid()) {
        const int step = GetFont().GetDescription().pointSize - previous.GetDescription().pointSize;
        for (WControl* control : controls_) {
            const WFont& own = control->GetFont();
            if (step != 0 && own.IsValid())
                control->SetFont(withPointSize(own, std::max(1, own.GetDescription().pointSize + step)));
        }
    }
    if (after.averageWidth == before.averageWidth && after.height == before.height) {
        for (WControl* control : controls_) control->fitToCaption();
        RefitLabelsAfterFontChange(*this);
        return;
    }
    baseUnits_ = after;

    const int extraWidth = qt_->client->width() - originalClientWidth_;
    const int extraHeight = qt_->client->height() - originalClientHeight_;
    for (WControl* control : controls_) {
        if (!control->GetWidget()) continue;
        if (!control->HasDialogRect()) {
            const WRect& px = control->original_;
            control->SetDialogRect({pixelsToDialog(px.x, before.averageWidth, 4), pixelsToDialog(px.y, before.height, 8),
                                    pixelsToDialog(px.width, before.averageWidth, 4),
                                    pixelsToDialog(px.height, before.height, 8)});
        }
        control->WWindow::SetRect(control->placeFor(DialogToPixels(control->GetDialogRect())));
        control->original_ = control->GetRect();
        control->fitToCaption();
    }
    QWidget* window = GetWidget();
    const WRect design = DialogToPixels(resource_.dialogRect);
    if (design.width > 0 && design.height > 0) {
        originalClientWidth_ = design.width;
        originalClientHeight_ = design.height;
    }
    arrangeFrame(window);
    // A maximised or full-screen window keeps the screen's size; the resize rules fit its
    // controls into it.
    const bool screenSized = window->isMaximized() || window->isFullScreen();
    if (window->isWindow() && !screenSized && design.width > 0 && design.height > 0) {
        const QSize size(originalClientWidth_ + extraWidth,
                         originalClientHeight_ + extraHeight + menuHeightOf(window));
        if (resource_.sizable) window->resize(size);
        else window->setFixedSize(size);
        arrangeFrame(window);
    }
    clientResized(qt_->client->width(), qt_->client->height());
    // Captions measured in the old font are fitted to their columns anew.
    RefitLabelsAfterFontChange(*this);
}

void SetProgramFontSize(int pointSize) {
    if (pointSize <= 0) return;
    EnsureGuiApplication();
    QFont font = startFont();
    if (pointSize != kResourcePointSize && font.pointSize() > 0)
        font.setPointSize(font.pointSize() + pointSize - kResourcePointSize);
    programFontSize = pointSize;
    QApplication::setFont(font);
}

int GetProgramFontSize() { return programFontSize; }

QWidget* WForm::GetClientWidget() const { return qt_->client; }

WDialogBaseUnits WForm::GetBaseUnits() const {
    if (baseUnits_.averageWidth > 0) return baseUnits_;
    WFont font(resource_.font);
    return BaseUnitsOfFont(font.ToQFont());
}

WRect WForm::DialogToPixels(const WRect& dialogUnits) const {
    return DialogRectToPixels(dialogUnits, GetBaseUnits());
}

void WForm::SetClientSize(int width, int height) {
    if (!IsCreated()) return;
    QWidget* window = GetWidget();
    const QSize size(width, height + menuHeightOf(window));
    // A window of fixed size keeps a fixed size, the new one.
    if (window->isWindow() && window->minimumSize() == window->maximumSize()) window->setFixedSize(size);
    else window->resize(size);
}

WRect WForm::GetClientRect() const {
    if (!qt_->client) return {};
    return {0, 0, qt_->client->width(), qt_->client->height()};
}

void WForm::SetMinimumSize(int width, int height) {
    if (IsCreated()) GetWidget()->setMinimumSize(width, height);
}

void WForm::SetIcon(const WIcon& icon) {
    if (IsCreated()) GetWidget()->setWindowIcon(icon.ToQIcon());
}

void WForm::SetTopMost(bool on) {
    if (!IsCreated()) return;
    bool visible = GetWidget()->isVisible();
    changeWindowFlag(GetWidget(), Qt::WindowStaysOnTopHint, on);
    if (visible && !GetWidget()->isVisible()) GetWidget()->show();
}

void WForm::BringToForeground() {
    if (!IsCreated()) return;
    GetWidget()->raise();
    GetWidget()->activateWindow();
}

bool WForm::AddAccelerator(int virtualKey, int id) {
    QWidget* window = GetWidget();
    if (!window) return false;
    int key = 0;
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) key = virtualKey;
    else if (virtualKey >= 112 && virtualKey < 112 + 24) key = Qt::Key_F1 + (virtualKey - 112);
    if (key == 0) return false;
    auto* shortcut = new QShortcut(QKeySequence(key), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [this, id] { ExecuteCommand(id, 1); });
    return true;
}

WMenu* WForm::SetMenu(WMenu* menu) {
    WMenu* previous = menu_;
    if (previous == menu) return previous;
    if (previous && previous->GetMenuBar()) previous->GetMenuBar()->hide();
    menu_ = menu;
    if (IsCreated()) {
        QMenuBar* bar = menu ? menu->GetMenuBar() : nullptr;
        if (bar) {
            bar->setParent(GetWidget());
            bar->show();
        }
        int before = qt_->client ? qt_->client->height() : 0;
        setMenuBarOf(GetWidget(), bar);
        // The window keeps its client size, as it would with a menu of the same height.
        int after = qt_->client ? qt_->client->height() : 0;
        if (before != after && GetWidget()->isWindow())
            GetWidget()->resize(GetWidget()->width(), GetWidget()->height() + before - after);
    }
    if (menu) menu->SetOwnerForm(this);
    return previous;
}

std::vector<WControl*> WForm::GetControls() const { return controls_; }

WControl* WForm::FindControl(int id) const {
    for (WControl* c : controls_)
        if (c->GetId() == id) return c;
    return nullptr;
}

WControl* WForm::FindControl(const std::string& name) const {
    for (WControl* c : controls_)
        if (c->GetName() == name) return c;
    return nullptr;
}

void WForm::registerControl(WControl* control) {
    auto at = std::upper_bound(controls_.begin(), controls_.end(), control,
                               [](WControl* a, WControl* b) { return a->GetId() < b->GetId(); });
    controls_.insert(at, control);
}

void WForm::unregisterControl(WControl* control) {
    std::erase(controls_, control);
    if (defaultButton_ == control) defaultButton_ = nullptr;
    if (cancelButton_ == control) cancelButton_ = nullptr;
}

void WForm::SetControlOrder() { SetTabOrder(controls_); }

void WForm::SetTabOrder(const std::vector<WControl*>& order) {
    QWidget* previous = nullptr;
    for (WControl* control : order) {
        QWidget* widget = control ? control->GetWidget() : nullptr;
        if (!widget) continue;
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

WControl* WForm::AdoptControl(std::unique_ptr<WControl> control, std::function<void()> clearMember) {
    WControl* raw = control.get();
    owned_.push_back({std::move(control), std::move(clearMember)});
    return raw;
}

void WForm::DestroyControls() {
    // Emptied first, so that a control's end does not find itself in the list.
    auto owned = std::move(owned_);
    owned_.clear();
    for (auto& entry : owned) {
        if (entry.clearMember) entry.clearMember();
        entry.control.reset();
    }
}

bool WForm::ExecuteCommand(int id, int notifyCode) {
    WCommandEventData data;
    data.id = id;
    data.notifyCode = notifyCode;
    if (menu_) {
        if (WMenuItem* item = menu_->FindItem(id); item && item->FireEvent(WEvent::Click, &data)) return true;
    }
    data = WCommandEventData{};
    data.id = id;
    data.notifyCode = notifyCode;
    return FireEvent(WEvent::Command, &data);
}

QWidget* WDialog::createWindow(QWidget* parent) { return new DialogWindow(parent, Qt::Dialog); }

int WDialog::Create(WForm* owner) {
    // The control that had the focus has it again once the dialog is gone, so keys go on
    // where they went before it opened.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    endValue_ = 0;
    endRequested_ = false;
    if (!createCommon(nullptr, owner ? owner->GetWidget() : nullptr, false)) return -1;
    auto* dialog = static_cast<DialogWindow*>(GetWidget());
    running_ = true;
    if (dialog) {
        dialog->running = true;
        placeWindow();
        wkeys::AssignKeyLetters(dialog);
        wkeys::EnterOnChosenOption(dialog);
    }
    if (!endRequested_ && dialog) {
        // Nothing of the gesture that opened the dialog (the release of a press, the second
        // click of a double click, a key held down) reaches it.
        const std::unique_ptr<GestureGuard> gesture = GuardAgainstGesture(dialog);
        auto script = TestDriver::internal::takeDialogScript();
        if (script) {
            // Each step runs from the dialog's message loop; steps still pending when the
            // dialog ends go with their context.
            QObject stepContext;
            std::function<void(std::function<void(WDialog*)>)> runStep;
            runStep = [this, &stepContext, &runStep](std::function<void(WDialog*)> step) {
                QTimer::singleShot(0, &stepContext, [this, &runStep, step] {
                    step(this);
                    if (endRequested_) return;
                    if (auto next = TestDriver::internal::takeDialogContinuation()) runStep(next);
                    else if (IsUnattended()) EndDialog(0);
                });
            };
            runStep(script);
            dialog->exec();
            TestDriver::internal::takeDialogContinuation();
        } else if (IsUnattended()) {
            std::fprintf(stderr, "%s: dialog closed unattended\n", GetFormResource().caption.c_str());
        } else {
            dialog->exec();
        }
    }
    running_ = false;
    if (auto* window = dynamic_cast<DialogWindow*>(GetWidget())) window->running = false;
    // Qt marks a hidden owner mapped while a modal dialog runs over it. Such an owner, shown
    // later, would paint at its first update request and once more when the window system
    // shows it; a hidden window is not mapped.
    if (QWidget* ownerWindow = owner ? owner->GetWidget() : nullptr; ownerWindow && !ownerWindow->isVisible())
        ownerWindow->setAttribute(Qt::WA_Mapped, false);
    int value = endValue_;
    if (IsCreated()) releaseWindow(true);
    if (active && active->isVisible()) active->activateWindow();
    if (focus && focus->isVisible() && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
    return value;
}

void WDialog::EndDialog(int value) {
    endValue_ = value;
    endRequested_ = true;
    if (running_ && IsCreated()) static_cast<QDialog*>(GetWidget())->done(value);
}

void WDialog::defaultClose() { EndDialog(0); }

bool WDialog::Destroy() {
    if (running_) {
        EndDialog(endValue_);
        return true;
    }
    return WForm::Destroy();
}
