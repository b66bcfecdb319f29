// The control base (creation, events common to all controls, resize rule) and the simple
// controls: labels, buttons, check and option boxes, frames, picture boxes, progress bars.
#include "platform/forms/wcontrol.h"

#include "platform/forms/wfocusmark.h"
#include "platform/forms/wform.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wkeyboard.h"
#include "platform/forms/wkeyletters.h"
#include "platform/forms/wlabelfit.h"
#include "platform/forms/wmenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace {

// The control that last got the focus and has not lost it since. A popup (a menu of the menu
// bar, a popup menu, a control's own drop-down list) or the menu bar opened by keys takes the
// keyboard for a while without taking this focus: the control is not left when the popup or
// the menu bar opens nor entered anew when it closes, so an edit typed before it stays pending,
// to be saved when the control is left or by the command chosen.
WControl* focusHolder = nullptr;

// A focus the user moved: a click, Tab or Shift+Tab, a mnemonic.
bool byUser(QEvent* event) {
    switch (static_cast<QFocusEvent*>(event)->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

// Raises LostFocus on the control, saying whether the user moved the focus.
void fireLostFocus(WControl* control, bool byUser) {
    WFocusEventData leave;
    leave.byUser = byUser;
    control->FireEvent(WEvent::LostFocus, &leave);
}

// A move of the focus to or back from a popup or the menu bar: no leave of the control.
bool forMenus(QEvent* event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}
// The control whose edit SaveFocusedEdit saves: focus events that a message box raised by the
// save sends it meanwhile are not passed on.
WControl* quietControl = nullptr;

}  // namespace

WControl::~WControl() {
    if (focusHolder == this) focusHolder = nullptr;
    if (quietControl == this) quietControl = nullptr;
    if (form_) form_->unregisterControl(this);
    deleteWidget();
}

bool WControl::Create(WForm* parent, int id, const WRect& rect, unsigned style, const std::string& text) {
    if (IsValid() || !parent || !parent->GetClientWidget()) return false;
    form_ = parent;
    id_ = id;
    style_ = style;
    QWidget* widget = createWidget(parent->GetClientWidget(), style);
    // mouseWidget() finds a scroll area's viewport through the attached widget, so the
    // widget is attached first and the viewport hooked after it.
    attachWidget(widget);
    if (QWidget* mouse = mouseWidget()) attachWidget(widget, mouse);
    if (!GetName().empty()) widget->setObjectName(QString::fromStdString(GetName()));
    if (style & WStyle::NoTabStop) widget->setFocusPolicy(Qt::ClickFocus);
    widget->setEnabled(!(style & WStyle::Disabled));
    WRect place = placeFor(rect);
    widget->setGeometry(place.x, place.y, place.width, place.height);
    original_ = GetRect();
    if (!text.empty()) SetText(text);
    fitToCaption();
    widget->setVisible(!(style & WStyle::Hidden));
    original_ = GetRect();
    parent->registerControl(this);
    if (style & WStyle::DefaultButton) parent->SetDefaultButton(dynamic_cast<WCommandButton*>(this));
    if (style & WStyle::CancelButton) parent->SetCancelButton(dynamic_cast<WCommandButton*>(this));
    return true;
}

void WControl::SetName(std::string name) {
    if (GetWidget()) GetWidget()->setObjectName(QString::fromStdString(name));
    WWindow::SetName(std::move(name));
}

void WControl::SetRect(const WRect& rect) {
    WWindow::SetRect(placeFor(rect));
    original_ = GetRect();
}

void WControl::ApplyResize(int dx, int dy) {
    if (resize_.IsFixed() || !GetWidget()) return;
    WRect place = ApplyResizeRule(original_, resize_, dx, dy);
    if (style_ & WStyle::AutoSize) {
        place.width = original_.width;
        place.height = original_.height;
    }
    WWindow::SetRect(placeFor(place));
}

// Called once the widget has taken the font (and dropped the sizes it measured in the old one).
void WControl::fontChanged(const WFont&) { fitToCaption(); }

void WControl::fitToCaption() {
    QWidget* widget = GetWidget();
    if (!(style_ & WStyle::AutoSize) || !widget) return;
    // A label wrapped beside its box keeps the place its column's fit gave it.
    if (IsLabelWrappedByFit(widget)) return;
    widget->adjustSize();
    // The place the resize rule starts from keeps its corner and takes the new size, so that
    // a later change of the form's size does not shrink the control back to an older caption.
    original_.width = widget->width();
    original_.height = widget->height();
}

void WControl::SetDataBinding(std::string queryName, std::string column) {
    dataSource_ = std::move(queryName);
    dataColumn_ = std::move(column);
}

void WControl::SetContextMenu(WPopupMenu* menu) {
    contextMenu_ = menu;
    if (menu && form_) menu->SetOwnerForm(form_);
}

bool WControl::OpenContextMenu() {
    if (!contextMenu_ || !GetWidget()) return false;
    QPoint at = GetWidget()->mapToGlobal(QPoint(0, GetWidget()->height()));
    contextMenu_->Popup(at.x(), at.y());
    return true;
}

void WControl::SaveFocusedEdit() {
    WControl* control = focusHolder;
    if (!control || quietControl) return;
    // The control is left and entered again: its form saves what was typed and takes the
    // saved text as the start of the next edit, while the control keeps the focus.
    quietControl = control;
    focusHolder = nullptr;
    fireLostFocus(control, false);
    const bool stillThere = quietControl == control;
    quietControl = nullptr;
    if (!stillThere || focusHolder) return;
    // Entered again only where it still has the focus, or gets it back with its window.
    QWidget* widget = control->GetWidget();
    QWidget* focus = QApplication::focusWidget();
    const bool focused = widget && (focus == widget || widget->isAncestorOf(focus) ||
                                    (widget->isVisible() && widget->window()->focusWidget() == widget));
    if (!focused) return;
    focusHolder = control;
    control->FireEvent(WEvent::GotFocus);
}

namespace {

// Files and mails are what the window's drop target imports; dragged onto a control they are no
// text for it.
bool carriesFilesOrMail(const QMimeData* mime) {
    if (!mime) return false;
    if (mime->hasFormat(QStringLiteral("message/rfc822"))) return true;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

bool WControl::widgetEvent(QWidget*, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // A control refuses them, so Qt offers the drag to the widgets it lies on, up to the
        // window, whose drop target (if it has one) takes the drop wherever it falls.
        if (!carriesFilesOrMail(static_cast<QDropEvent*>(event)->mimeData())) return false;
        event->ignore();
        return true;
    case QEvent::FocusIn: {
        if (quietControl == this) return false;
        if (forMenus(event) && focusHolder == this) return false;
        if (focusHolder && focusHolder != this) {
            // The control kept the focus over the menu bar and is left now.
            fireLostFocus(std::exchange(focusHolder, nullptr), byUser(event));
        }
        focusHolder = this;
        FireEvent(WEvent::GotFocus);
        return false;
    }
    case QEvent::FocusOut:
        if (quietControl == this || forMenus(event)) return false;
        if (focusHolder == this) focusHolder = nullptr;
        fireLostFocus(this, byUser(event));
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        WMouseEventData data;
        data.x = mouse->position().toPoint().x();
        data.y = mouse->position().toPoint().y();
        return FireEvent(WEvent::DoubleClick, &data);
    }
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        WMouseEventData data;
        data.x = menuEvent->pos().x();
        data.y = menuEvent->pos().y();
        if (!FireEvent(WEvent::ContextMenu, &data) && contextMenu_)
            contextMenu_->Popup(menuEvent->globalPos().x(), menuEvent->globalPos().y());
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        WKeyEventData data;
        data.key = VirtualKeyOfQtKey(key->key());
        data.shift = key->modifiers() & Qt::ShiftModifier;
        data.control = key->modifiers() & Qt::ControlModifier;
        data.alt = key->modifiers() & Qt::AltModifier;
        data.repeat = key->isAutoRepeat();
        data.text = key->text().toStdString();
        if (FireEvent(event->type() == QEvent::KeyPress ? WEvent::KeyDown : WEvent::KeyUp, &data)) return true;
        // Shift+F10 opens the context menu as the Menu key does.
        if (event->type() == QEvent::KeyPress && wkeys::IsContextMenuKey(key))
            return wkeys::OpenContextMenuByKeyboard(GetWidget());
        return false;
    }
    default:
        return false;
    }
}

namespace {

Qt::Alignment alignmentOf(unsigned style) {
    if (style & WStyle::AlignRight) return Qt::AlignRight | Qt::AlignTop;
    if (style & WStyle::AlignCenter) return Qt::AlignHCenter | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

QString toQ(const std::string& s) { return QString::fromStdString(s); }

void setTextColor(QWidget* widget, int r, int g, int b) {
    if (!widget) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(r, g, b));
    palette.setColor(QPalette::ButtonText, QColor(r, g, b));
    widget->setPalette(palette);
}

}  // namespace

QWidget* WLabel::createWidget(QWidget* parent, unsigned style) {
    auto* label = new QLabel(parent);
    // A label shows its text as written: data such as a mail's subject never turns into markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignmentOf(style));
    label->setWordWrap(!(style & WStyle::AutoSize));
    if (style & WStyle::Border) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

void WLabel::SetText(const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) {
        label->setText(toQ(text));
        fitToCaption();
    }
}

std::string WLabel::GetText() const {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    return label ? label->text().toStdString() : std::string();
}

void WLabel::SetTextColor(int r, int g, int b) { setTextColor(GetWidget(), r, g, b); }

namespace {

// The caption of a button whose caption breaks into lines (QPushButton shows one line only).
QLabel* captionLabel(QWidget* button) {
    return button ? button->findChild<QLabel*>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

QWidget* WCommandButton::createWidget(QWidget* parent, unsigned style) {
    auto* button = new QPushButton(parent);
    button->setFlat(style & WStyle::Flat);
    button->setAutoDefault(false);
    // A picture filling the button leaves no room for the style's own sign of the focus.
    ShowFocusMark(button);
    if (style & WStyle::MultiLineCaption) {
        // A caption wider than the button breaks between words, centred, as it does on a
        // multi-line button; clicks go through to the button.
        auto* caption = new QLabel(button);
        caption->setObjectName(QStringLiteral("caption"));
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignCenter);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(button);
        layout->setContentsMargins(2, 1, 2, 1);
        layout->addWidget(caption);
    }
    QObject::connect(button, &QPushButton::clicked, button, [this] { FireEvent(WEvent::Click); });
    return button;
}

void WCommandButton::SetText(const std::string& text) {
    if (QLabel* caption = captionLabel(GetWidget())) caption->setText(toQ(text));
    else if (auto* button = qobject_cast<QPushButton*>(GetWidget())) {
        button->setText(toQ(text));
        wkeys::KeepKeyLetter(button);
    }
}

std::string WCommandButton::GetText() const {
    if (const QLabel* caption = captionLabel(GetWidget())) return caption->text().toStdString();
    auto* button = qobject_cast<QPushButton*>(GetWidget());
    return button ? wkeys::CaptionOf(button).toStdString() : std::string();
}

void WCommandButton::SetTextColor(int r, int g, int b) { setTextColor(GetWidget(), r, g, b); }

void WCommandButton::Click() {
    if (auto* button = qobject_cast<QPushButton*>(GetWidget()); button && button->isEnabled()) button->click();
}

void WPictureButton::SetIcon(const WIcon& icon) {
    if (auto* button = qobject_cast<QPushButton*>(GetWidget())) {
        button->setIcon(icon.ToQIcon());
        button->setIconSize(button->size() * 3 / 4);
    }
}

void WCommandButton::SetMissingPicture(WStandardPicture standard, const char* themeIcon) {
    auto* button = qobject_cast<QPushButton*>(GetWidget());
    if (!button || !button->icon().isNull()) return;
    const QIcon fallback = WIcon::Standard(standard).ToQIcon();
    if (!themeIcon) {
        button->setIcon(fallback);
        return;
    }
    // A theme's picture is looked up once per name, theme and fallback.
    using Key = std::tuple<std::string, QString, int, const QStyle*>;
    static std::map<Key, QIcon> themed;
    const Key key{themeIcon, QIcon::themeName(), static_cast<int>(standard), QApplication::style()};
    auto found = themed.find(key);
    if (found == themed.end())
        found = themed.emplace(key, QIcon::fromTheme(QString::fromLatin1(themeIcon), fallback)).first;
    button->setIcon(found->second);
}

void WPictureButton::SetKeyLetterFromTip() {
    wkeys::LetterFromTip(qobject_cast<QAbstractButton*>(GetWidget()));
}

void WPictureButton::SetBitmap(const WBitmap& bitmap) {
    if (auto* button = qobject_cast<QPushButton*>(GetWidget())) {
        button->setIcon(QIcon(bitmap.ToQPixmap()));
        button->setIconSize(bitmap.ToQPixmap().size());
    }
}

QWidget* WCheckBox::createWidget(QWidget* parent, unsigned style) {
    auto* box = new QCheckBox(parent);
    box->setChecked(style & WStyle::Checked);
    QObject::connect(box, &QCheckBox::clicked, box, [this] { FireEvent(WEvent::Click); });
    return box;
}

QWidget* WOptionButton::createWidget(QWidget* parent, unsigned style) {
    auto* button = new QRadioButton(parent);
    button->setChecked(style & WStyle::Checked);
    QObject::connect(button, &QRadioButton::clicked, button, [this] { FireEvent(WEvent::Click); });
    return button;
}

void WCheckBox::SetText(const std::string& text) {
    if (auto* box = qobject_cast<QAbstractButton*>(GetWidget())) {
        box->setText(toQ(text));
        wkeys::KeepKeyLetter(box);
        fitToCaption();
    }
}

std::string WCheckBox::GetText() const {
    auto* box = qobject_cast<QAbstractButton*>(GetWidget());
    return box ? wkeys::CaptionOf(box).toStdString() : std::string();
}

void WCheckBox::SetChecked(bool on) {
    if (auto* box = qobject_cast<QAbstractButton*>(GetWidget())) box->setChecked(on);
}

bool WCheckBox::GetChecked() const {
    auto* box = qobject_cast<QAbstractButton*>(GetWidget());
    return box && box->isChecked();
}

void WCheckBox::Click() {
    if (auto* box = qobject_cast<QAbstractButton*>(GetWidget()); box && box->isEnabled()) box->click();
}

QWidget* WFrame::createWidget(QWidget* parent, unsigned) {
    auto* frame = new QGroupBox(parent);
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
}

void WFrame::SetText(const std::string& text) {
    if (auto* frame = qobject_cast<QGroupBox*>(GetWidget())) frame->setTitle(toQ(text));
}

std::string WFrame::GetText() const {
    auto* frame = qobject_cast<QGroupBox*>(GetWidget());
    return frame ? frame->title().toStdString() : std::string();
}

QWidget* WPictureBox::createWidget(QWidget* parent, unsigned style) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    if (style & WStyle::Border) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

void WPictureBox::SetBitmap(const WBitmap& bitmap) {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) label->setPixmap(bitmap.ToQPixmap());
}

void WPictureBox::SetIcon(const WIcon& icon) {
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) label->setPixmap(icon.ToQIcon().pixmap(label->size()));
}

bool WPictureBox::HasPicture() const {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    return label && !label->pixmap().isNull();
}

QWidget* WProgressBar::createWidget(QWidget* parent, unsigned) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    return bar;
}

void WProgressBar::SetRange(int minimum, int maximum) {
    if (auto* bar = qobject_cast<QProgressBar*>(GetWidget())) bar->setRange(minimum, maximum);
}

void WProgressBar::SetPosition(int position) {
    auto* bar = qobject_cast<QProgressBar*>(GetWidget());
    if (!bar) return;
    // A position past either end shows the bar full or empty instead of refusing it. The bar is
    // painted with the window's next events, as every other control's change: a repaint of its
    // own at each step (as QProgressBar does) would hold up whoever reports the progress.
    bar->setUpdatesEnabled(false);
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    bar->setUpdatesEnabled(true);
}

int WProgressBar::GetPosition() const {
    auto* bar = qobject_cast<QProgressBar*>(GetWidget());
    return bar ? bar->value() : 0;
}
