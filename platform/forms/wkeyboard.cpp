// The keyboard rules forms and controls share: the keys that press buttons, open context menus
// and ask for help, an Alt and letter that nothing took, and the focus rule for a control that
// is disabled or hidden while it has it.
#include "platform/forms/wkeyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace wkeys {

namespace {

// The modifiers a key is pressed with, without the keypad's (which only tells where it lies).
Qt::KeyboardModifiers heldModifiers(const QKeyEvent* key) { return key->modifiers() & ~Qt::KeypadModifier; }

// Whether `candidate` takes the focus by the Tab key in `window`: a tab stop of that window,
// enabled and shown.
bool takesTabFocus(const QWidget* candidate, const QWidget* window) {
    return candidate != window && candidate->window() == window && candidate->isEnabled() &&
           candidate->isVisibleTo(window) && (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !candidate->focusProxy();
}

// Where a menu opened by the keyboard stands, in the widget's pixels: below the current row of a
// list or grid, below the text cursor of a text box, else below the widget's left corner.
QPoint keyboardMenuPoint(QWidget* widget) {
    QPoint at(0, widget->height());
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        const QRect row = view->visualRect(view->currentIndex());
        at = row.isValid() ? view->viewport()->mapTo(widget, row.bottomLeft()) : view->viewport()->pos();
    } else if (widget->testAttribute(Qt::WA_InputMethodEnabled)) {
        const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (cursor.isValid()) at = cursor.bottomLeft();
    }
    return {std::clamp(at.x(), 0, std::max(0, widget->width() - 1)),
            std::clamp(at.y(), 0, std::max(0, widget->height() - 1))};
}

// The option of `candidate`'s group that is chosen, where `candidate` is an option button of a
// group with one chosen; else `candidate` itself. The focus enters a group on its chosen option.
QWidget* checkedOptionOf(QWidget* candidate, const QWidget* window) {
    auto* option = qobject_cast<QAbstractButton*>(candidate);
    if (!option || !option->autoExclusive() || option->isChecked() || !option->parentWidget()) return candidate;
    for (QAbstractButton* sibling : option->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (sibling->autoExclusive() && sibling->isCheckable() && sibling->isChecked() && takesTabFocus(sibling, window))
            return sibling;
    return candidate;
}

// Drops every untaken Alt and letter before any widget sees it, with the warning sound.
class AltLetterGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !IsUntakenAltLetter(static_cast<QKeyEvent*>(event), receiver))
            return false;
        event->accept();
        QApplication::beep();
        return true;
    }
};

}  // namespace

bool IsUntakenAltLetter(const QKeyEvent* key, const QObject* receiver) {
    if (!(key->modifiers() & Qt::AltModifier)) return false;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // An open menu and the menu bar in its keyboard mode choose their lines by letter, Alt held or not.
    return !qobject_cast<const QMenu*>(receiver) && !qobject_cast<const QMenuBar*>(receiver);
}

void KeepAltLettersFromTyping() {
    static QPointer<QObject> guard;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || guard) return;
    guard = new AltLetterGuard(app);
    app->installEventFilter(guard);
}

bool IsEnterKey(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && heldModifiers(key) == Qt::NoModifier;
}

bool IsHelpKey(const QKeyEvent* key) { return key->key() == Qt::Key_F1 && heldModifiers(key) == Qt::NoModifier; }

bool IsContextMenuKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_F10 && heldModifiers(key) == Qt::ShiftModifier;
}

bool OpenContextMenuByKeyboard(QWidget* widget) {
    if (!widget) return false;
    const QPoint at = keyboardMenuPoint(widget);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
    return QCoreApplication::sendEvent(widget, &event);
}

void MoveFocusBackFrom(QWidget* widget) {
    if (!widget || widget->isWindow()) return;
    QWidget* window = widget->window();
    QWidget* focus = window->focusWidget();
    if (!focus || (focus != widget && !widget->isAncestorOf(focus))) return;
    QWidget* nearest = nullptr;
    // The chain runs in tab order from the window round to it again; backwards from the widget
    // it reaches the window after the first control.
    for (QWidget* candidate = widget->previousInFocusChain(); candidate && candidate != window && candidate != widget;
         candidate = candidate->previousInFocusChain()) {
        if (!takesTabFocus(candidate, window) || widget->isAncestorOf(candidate)) continue;
        if (qobject_cast<QAbstractItemView*>(candidate)) {
            nearest = candidate;
            break;
        }
        if (!nearest) nearest = candidate;
    }
    if (nearest) nearest->setFocus(Qt::OtherFocusReason);
}

QWidget* FirstTabStopIn(QWidget* container) {
    if (!container) return nullptr;
    QWidget* window = container->window();
    for (QWidget* candidate = container->nextInFocusChain(); candidate && candidate != container;
         candidate = candidate->nextInFocusChain())
        if (container->isAncestorOf(candidate) && takesTabFocus(candidate, window)) return candidate;
    return nullptr;
}

bool FocusFirstIn(QWidget* container) {
    QWidget* first = FirstTabStopIn(container);
    if (!first) return false;
    checkedOptionOf(first, container->window())->setFocus(Qt::OtherFocusReason);
    return true;
}

void EnterOnChosenOption(QWidget* window) {
    if (!window || window->focusWidget()) return;
    auto* first = qobject_cast<QAbstractButton*>(FirstTabStopIn(window));
    if (first && first->autoExclusive()) checkedOptionOf(first, window)->setFocus(Qt::OtherFocusReason);
}

bool IsTypingBox(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return false;
}

}  // namespace wkeys
