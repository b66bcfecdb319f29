// Message boxes over QMessageBox, with the scripted and unattended answers. A box takes as its
// answer only keys pressed once it is shown, and a plain letter presses none of its buttons.
#include "platform/forms/wmessagebox.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"
#include "platform/forms/wmousehold.h"
#include "platform/forms/wtoolkitlanguage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

std::vector<int> MessageBoxButtons(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

unsigned MessageBoxIcon(unsigned flags) {
    if (flags & MB_ICONMASK) return flags & MB_ICONMASK;
    return (flags & 0xF) == MB_OK ? MB_ICONINFORMATION : MB_ICONQUESTION;
}

int MessageBoxDefaultButton(unsigned flags) {
    auto buttons = MessageBoxButtons(flags);
    std::size_t index = (flags & 0xF00) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

std::string MessageBoxButtonText(int id, const WMessageBoxButtonTexts& texts) {
    if (texts) {
        std::string text = texts(id);
        if (!text.empty()) return text;
    }
    // Without the program's own captions the buttons speak the toolkit's language, as Qt's
    // own dialogs do.
    if (ToolkitLanguage() == 7) {
        switch (id) {
        case IDOK: return "OK";
        case IDCANCEL: return "Abbrechen";
        case IDABORT: return "&Abbrechen";
        case IDRETRY: return "&Wiederholen";
        case IDIGNORE: return "&Ignorieren";
        case IDYES: return "&Ja";
        case IDNO: return "&Nein";
        default: return {};
        }
    }
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return {};
    }
}

int MessageBoxCaptionWidth(const std::string& caption) {
    // Title bars draw their caption bold, mostly; the frame keeps room for its icon and its
    // close, minimise and maximise buttons.
    QFont title = QApplication::font();
    title.setBold(true);
    constexpr int kFrameRoom = 140;
    return QFontMetrics(title).horizontalAdvance(QString::fromStdString(caption)) + kFrameRoom;
}

namespace {

QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon iconOf(unsigned flags) {
    switch (MessageBoxIcon(flags)) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Swallows, while it lives and its box is the modal window on top, the keys the window system
// delivers and the shortcuts they would trigger: keys pressed before the box was shown are no
// answer to it. A box opened over it meanwhile gets its keys.
class KeysBeforeTheBox : public QObject {
public:
    explicit KeysBeforeTheBox(QWidget* box) : box_(box) { QCoreApplication::instance()->installEventFilter(this); }
    ~KeysBeforeTheBox() override { QCoreApplication::instance()->removeEventFilter(this); }
    KeysBeforeTheBox(const KeysBeforeTheBox&) = delete;
    KeysBeforeTheBox& operator=(const KeysBeforeTheBox&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (QApplication::activeModalWidget() != box_) return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as the focused control's own key, so that no shortcut fires; the key itself
            // is dropped below.
            event->accept();
            return true;
        case QEvent::Shortcut:
            // A key letter the shortcuts matched without asking the focused control first.
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return event->spontaneous();
        default:
            return false;
        }
    }

private:
    QWidget* box_;
};

// A plain letter or digit without Alt: QMessageBox would press the button it marks.
bool isPlainLetter(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isLetterOrNumber();
}

// The box of a question. The keys already on their way when it is shown are dropped: the window
// system's queue is emptied once, with a round trip to the window system, before the box takes
// keys (kMessageBoxTakesKeys is set then). Nothing of the gesture it was shown in reaches it (the
// release of a press, the second click of a double click, a key held down). Its buttons are
// pressed by Alt and their letter, by Enter, Space and Escape, never by a plain letter.
class AnswerBox : public QMessageBox {
public:
    AnswerBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, NoButton, parent) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (!gesture_) gesture_ = GuardAgainstGesture(this);
        if (drained_ || before_) return;
        before_ = std::make_unique<KeysBeforeTheBox>(this);
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            before_.reset();
            drained_ = true;
            setProperty(kMessageBoxTakesKeys, true);
        });
    }
    void keyPressEvent(QKeyEvent* key) override {
        if (isPlainLetter(key)) {
            key->accept();
            MessageBeep();
            return;
        }
        QMessageBox::keyPressEvent(key);
    }

private:
    std::unique_ptr<KeysBeforeTheBox> before_;
    std::unique_ptr<GestureGuard> gesture_;
    bool drained_ = false;
};

int showBox(WForm* owner, const std::string& caption, const std::string& text, unsigned flags,
            const std::vector<std::string>& buttonCaptions) {
    QWidget* parent = nullptr;
    if (owner && owner->GetWidget() && owner->GetWidget()->isVisible() && owner->GetWidget()->isEnabled())
        parent = owner->GetWidget()->window();
    QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> over = parent;
    QPointer<QWidget> focus = QApplication::focusWidget();

    AnswerBox box(iconOf(flags), QString::fromStdString(caption), QString::fromStdString(text), parent);
    // Texts can hold what a mail or a user typed: shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    const std::vector<int> buttons = MessageBoxButtons(flags);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        box.addButton(standardButton(buttons[i]))->setText(QString::fromStdString(buttonCaptions[i]));
    box.setDefaultButton(standardButton(MessageBoxDefaultButton(flags)));
    // A box is at least as wide as its caption needs, so the title bar does not cut it; the box
    // sizes itself from its layout, so the room is a spacer across the layout's columns.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MessageBoxCaptionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (flags & (MB_SYSTEMMODAL | MB_TASKMODAL)) box.setWindowModality(Qt::ApplicationModal);
    if (flags & MB_SYSTEMMODAL) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    int result = IDFAILED;
    for (int id : MessageBoxButtons(flags))
        if (box.standardButton(box.clickedButton()) == standardButton(id)) result = id;

    // The keys go back where they were; when that window is gone meanwhile (a progress window
    // that closed while the box was open) or none had them, to the window the box was shown over.
    if (!active || !active->isVisible()) active = over;
    if (active && active->isVisible()) {
        active->activateWindow();
        active->raise();
    }
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    return result;
}

}  // namespace

int WMessageBox::Message(WForm* owner, const std::string& caption, const std::string& text, unsigned flags) {
    return Message(owner, caption, text, flags, {});
}

int WMessageBox::Message(WForm* owner, const std::string& caption, const std::string& text, unsigned flags,
                         const WMessageBoxButtonTexts& buttonTexts) {
    std::vector<std::string> captions;
    for (int id : MessageBoxButtons(flags)) captions.push_back(MessageBoxButtonText(id, buttonTexts));
    int answer;
    if (auto scripted = TestDriver::internal::takeMessageBoxAnswer()) {
        answer = *scripted;
    } else if (IsUnattended() || !QCoreApplication::instance()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        answer = MessageBoxDefaultButton(flags);
    } else if (IsGuiThread()) {
        answer = showBox(owner, caption, text, flags, captions);
    } else {
        answer = IDFAILED;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { answer = showBox(owner, caption, text, flags, captions); },
            Qt::BlockingQueuedConnection);
    }
    if (answer < 1 || answer > 9) answer = IDFAILED;
    TestDriver::internal::recordMessageBox({caption, text, flags, answer, captions});
    return answer;
}

void MessageBeep() { QApplication::beep(); }
