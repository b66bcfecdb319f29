// Scripted answers for boxes and dialogs, and the driving of controls without a person.
#include "platform/forms/testdriver.h"

#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wwizard.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QAbstractItemView>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <mutex>
#include <utility>

namespace TestDriver {
namespace {

// Guards the queues, the records and the continuation below. Each function holds it only while
// data moves in or out and runs no script under it, so a script may itself queue answers or set a
// continuation. The mutex is not recursive: calling one of these functions with it held would
// block forever.
std::mutex queueMutex;
// Taken from the front and added at the back, so boxes are answered in the order the answers were
// queued.
std::deque<int> boxAnswers;
std::vector<MessageBoxRecord> boxRecords;
std::deque<FileDialogAnswer> fileAnswers;
std::vector<FileDialogRecord> fileRecords;
std::deque<std::function<void(WDialog*)>> dialogScripts;
// A single slot, not a queue: setting a step before the last one was taken replaces it.
std::function<void(WDialog*)> dialogContinuation;

// The control that has the driver's focus; focus moves only through the driver.
QPointer<QWidget> focused;
// Only compared by address, never followed. The widget pointer beside it turns null when its
// widget is destroyed, so no focus event goes to a dead widget.
WControl* focusedControl = nullptr;

// Delivery is synchronous and leaves ownership with the caller, which is why the events can live
// on the stack and their answers can be read right after.
void send(QWidget* widget, QEvent* event) { QCoreApplication::sendEvent(widget, event); }

// Takes Windows virtual key codes. Letters must come as capitals, since lower-case character codes
// overlap other keys: 112 is F1 here, but also the character 'p'.
Qt::Key qtKeyOf(int virtualKey) {
    // Qt numbers digits and capital letters by their ASCII codes, so these need no table.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<Qt::Key>(virtualKey);
    // F1 to F24 are consecutive in both numberings: 116 gives Key_F1 + 4, which is F5.
    if (virtualKey >= 112 && virtualKey <= 135) return static_cast<Qt::Key>(Qt::Key_F1 + (virtualKey - 112));
    switch (virtualKey) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 46: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
    }
}

}  // namespace

void QueueMessageBoxAnswer(int button) {
    std::lock_guard lock(queueMutex);
    boxAnswers.push_back(button);
}

// Hands out a copy made under the lock, so the caller can walk it while further boxes are
// recorded.
std::vector<MessageBoxRecord> GetMessageBoxes() {
    std::lock_guard lock(queueMutex);
    return boxRecords;
}

void QueueFileDialogAnswer(FileDialogAnswer answer) {
    std::lock_guard lock(queueMutex);
    fileAnswers.push_back(std::move(answer));
}

std::vector<FileDialogRecord> GetFileDialogs() {
    std::lock_guard lock(queueMutex);
    return fileRecords;
}

void QueueDialogScript(std::function<void(WDialog*)> script) {
    std::lock_guard lock(queueMutex);
    dialogScripts.push_back(std::move(script));
}

void ContinueDialogScript(std::function<void(WDialog*)> step) {
    std::lock_guard lock(queueMutex);
    dialogContinuation = std::move(step);
}

// Drops unused answers and scripts as well as the records, so nothing carries over into the next
// test. The focus is forgotten without a FocusOut event, so no leave handler runs.
void Reset() {
    std::lock_guard lock(queueMutex);
    dialogContinuation = nullptr;
    boxAnswers.clear();
    boxRecords.clear();
    fileAnswers.clear();
    fileRecords.clear();
    dialogScripts.clear();
    focused = nullptr;
    focusedControl = nullptr;
}

bool SetText(WControl* control, const std::string& text) {
    if (!control || !control->GetWidget()) return false;
    control->SetText(text);
    return true;
}

// Sends focus events itself instead of asking Qt to move the focus, so it does not depend on the
// window being active. Moving from A to B sends FocusOut to A, then FocusIn to B; repeating it for
// the same control sends only another FocusIn.
bool FocusIn(WControl* control) {
    if (!control || !control->GetWidget()) return false;
    if (focused && focusedControl != control) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        send(focused, &out);
    }
    // Stored before the event goes out, so a handler that moves the focus through the driver
    // starts from the new state.
    focused = control->GetWidget();
    focusedControl = control;
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    send(control->GetWidget(), &in);
    return true;
}

bool FocusOut(WControl* control) {
    if (!control || !control->GetWidget()) return false;
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    send(control->GetWidget(), &out);
    // The event is sent even to a control that does not hold the driver's focus, but only the
    // holder clears it.
    if (focusedControl == control) {
        focused = nullptr;
        focusedControl = nullptr;
    }
    return true;
}

// True means the control has a widget, not that something happened: Qt's click() does nothing on a
// disabled button.
bool Click(WControl* control) {
    if (!control || !control->GetWidget()) return false;
    if (auto* button = qobject_cast<QAbstractButton*>(control->GetWidget())) {
        button->click();
        return true;
    }
    control->FireEvent(WEvent::Click);
    return true;
}

namespace {

// Rows count from 0, so a model with 3 rows accepts 0 to 2. The click lands in the middle of the
// row's first column.
bool clickRow(WControl* control, int row, bool scrollFirst) {
    auto* view = control ? qobject_cast<QAbstractItemView*>(control->GetWidget()) : nullptr;
    if (!view || !view->model() || row < 0 || row >= view->model()->rowCount()) return false;
    // visualRect is relative to the viewport, so a row scrolled out of view would give a point
    // outside it. Scrolling must come before the rectangle is read.
    if (scrollFirst) view->scrollTo(view->model()->index(row, 0));
    const QPointF at = QRectF(view->visualRect(view->model()->index(row, 0))).center();
    FocusIn(control);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: left held on the press, none on the
        // release.
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Item views receive their mouse events through the viewport, not the outer widget.
        send(view->viewport(), &event);
    }
    return true;
}

}  // namespace

bool ClickGridRow(WGrid* grid, int row) { return clickRow(grid, row, false); }

bool ClickListRow(WListBox* list, int row) { return clickRow(list, row, true); }

bool DoubleClick(WControl* control) {
    if (!control || !control->GetWidget()) return false;
    QWidget* widget = control->GetWidget();
    // Scroll areas take mouse input on their viewport, which Qt gives this object name. Without
    // one the control's own widget gets the event.
    if (auto* area = widget->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"))) widget = area;
    QPointF at(2, 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    send(widget, &event);
    return true;
}

// Fires the control's event directly with default mouse data; no Qt context menu event is
// involved.
bool RightClick(WControl* control) {
    if (!control || !control->GetWidget()) return false;
    WMouseEventData data;
    control->FireEvent(WEvent::ContextMenu, &data);
    return true;
}

// The events carry no text, so this suits command and navigation keys; TypeText is for entering
// characters.
bool PressKey(WControl* control, int virtualKey) {
    if (!control || !control->GetWidget()) return false;
    QKeyEvent press(QEvent::KeyPress, qtKeyOf(virtualKey), Qt::NoModifier);
    send(control->GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, qtKeyOf(virtualKey), Qt::NoModifier);
    send(control->GetWidget(), &release);
    return true;
}

bool TypeText(WControl* control, const std::string& text) {
    if (!control || !control->GetWidget()) return false;
    for (const QChar character : QString::fromStdString(text)) {
        // Letters and digits come with their key, as a keyboard sends them; others with none.
        const QChar upper = character.toUpper();
        // For example, 'a' and 'A' both give 65, and only 'A' adds Shift; '%' gives 0 and travels
        // as text with an unknown key.
        const int virtualKey = upper.unicode() < 128 && upper.isLetterOrNumber() ? upper.unicode()
                               : character == QLatin1Char(' ')                   ? 32
                                                                                 : 0;
        const Qt::Key key = virtualKey ? qtKeyOf(virtualKey) : Qt::Key_unknown;
        const Qt::KeyboardModifiers modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(character));
        send(control->GetWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(character));
        send(control->GetWidget(), &release);
    }
    return true;
}

bool HoldKey(WControl* control, int virtualKey, int repeats) {
    if (!control || !control->GetWidget()) return false;
    // Runs repeats + 1 times: with 3, one initial press and three marked as auto-repeat, followed
    // by a single release. With 0 it is a plain key press.
    for (int i = 0; i <= repeats; ++i) {
        QKeyEvent press(QEvent::KeyPress, qtKeyOf(virtualKey), Qt::NoModifier, QString(), i > 0);
        send(control->GetWidget(), &press);
    }
    QKeyEvent release(QEvent::KeyRelease, qtKeyOf(virtualKey), Qt::NoModifier);
    send(control->GetWidget(), &release);
    return true;
}

bool PickComboEntry(WComboBox* combo, int index) { return combo && combo->PickEntry(index); }

bool PressWizardButton(WWizard* wizard, WWizardButton button) {
    QAbstractButton* shown = wizard ? wizard->GetSheetButton(button) : nullptr;
    // Refuses a button a person could not press, whether missing, disabled or not shown.
    if (!shown || !shown->isEnabled() || !wizard->IsButtonShown(button)) return false;
    shown->click();
    return true;
}

bool ChooseMenuCommand(WForm* form, int commandId) {
    if (!form || !form->GetMenu()) return false;
    return ChooseMenuItem(form->GetMenu()->FindItem(commandId));
}

// Triggers the action without opening the menu, and refuses a disabled item.
bool ChooseMenuItem(WMenuItem* item) {
    if (!item || !item->GetAction() || !item->IsEnabled()) return false;
    item->GetAction()->trigger();
    return true;
}

// Delivers the drop straight to the form's widget and succeeds only if both enter and drop are
// accepted as a copy. A refused enter ends it before any drop is sent.
bool DropData(WForm* form, const std::vector<std::pair<std::string, std::string>>& formats) {
    if (!form || !form->GetWidget()) return false;
    QWidget* widget = form->GetWidget();
    // The events keep only a pointer to this data, so it must outlive them.
    QMimeData mime;
    for (const auto& [format, bytes] : formats)
        mime.setData(QString::fromStdString(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    send(widget, &enter);
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    send(widget, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Sends the events to the native window, so Qt itself finds the widget under the point and passes
// them on. That needs a visible control, and unlike DropData any action but Ignore counts as
// success.
bool DropDataOn(WControl* control, const std::vector<std::pair<std::string, std::string>>& formats) {
    QWidget* widget = control ? control->GetWidget() : nullptr;
    QWindow* window = widget && widget->isVisible() ? widget->window()->windowHandle() : nullptr;
    if (!window) return false;
    QMimeData mime;
    for (const auto& [format, bytes] : formats)
        mime.setData(QString::fromStdString(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Window coordinates: a 100 by 20 control at (30, 40) in its window is hit at (80, 50).
    const QPoint at = widget->mapTo(widget->window(), QPoint(widget->width() / 2, widget->height() / 2));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // The move that follows an enter starts out as the enter was answered.
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    // Sent even after a refused enter; the answer to the move alone decides whether the drop
    // follows.
    QCoreApplication::sendEvent(window, &move);
    if (!move.isAccepted() || move.dropAction() == Qt::IgnoreAction) {
        // Ends the drag for a target that was entered, so it can undo any drop highlighting.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
}

namespace internal {

// An empty queue gives nullopt rather than a default button, leaving the choice to the caller.
std::optional<int> takeMessageBoxAnswer() {
    std::lock_guard lock(queueMutex);
    if (boxAnswers.empty()) return std::nullopt;
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

void recordMessageBox(MessageBoxRecord record) {
    std::lock_guard lock(queueMutex);
    boxRecords.push_back(std::move(record));
}

void recordFileDialog(FileDialogRecord record) {
    std::lock_guard lock(queueMutex);
    fileRecords.push_back(std::move(record));
}

std::optional<FileDialogAnswer> takeFileDialogAnswer() {
    std::lock_guard lock(queueMutex);
    if (fileAnswers.empty()) return std::nullopt;
    FileDialogAnswer answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return answer;
}

// Moves the script out so the caller runs it after the lock is released; an empty function means
// none was queued.
std::function<void(WDialog*)> takeDialogScript() {
    std::lock_guard lock(queueMutex);
    if (dialogScripts.empty()) return {};
    auto script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    return script;
}

std::function<void(WDialog*)> takeDialogContinuation() {
    std::lock_guard lock(queueMutex);
    // Emptying the slot while taking the step makes it run once, and lets the step set its own
    // successor.
    return std::exchange(dialogContinuation, nullptr);
}

}  // namespace internal
}  // namespace TestDriver
