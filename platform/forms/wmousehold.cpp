// The input gesture under way, watched by an event filter of the application: the hold of a
// mouse button with the work waiting for its release, and the guards of the windows opened from
// inside a gesture.
#include "platform/forms/wmousehold.h"

#include "platform/forms/wapplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

// The last press of a mouse button: which, where on the screen and at what time of the events.
struct Press {
    bool valid = false;
    Qt::MouseButton button = Qt::NoButton;
    QPointF where;
    quint64 time = 0;
};

// Whether the press `event` is the second click of a double click with `first`: the same button,
// at the same place and within the double-click interval, as the window system's events tell.
bool SecondClickOf(const Press& first, const QMouseEvent& event)
{
    if (!first.valid || event.button() != first.button || event.timestamp() < first.time)
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints ? hints->mouseDoubleClickInterval() : 400;
    const int distance = hints ? hints->mouseDoubleClickDistance() : 5;
    const QPointF moved = event.globalPosition() - first.where;
    return event.timestamp() - first.time < static_cast<quint64>(interval) &&
           std::max(std::abs(moved.x()), std::abs(moved.y())) <= distance;
}

class Guard;

class MouseHold : public QObject {
public:
    using QObject::QObject;

    // The hold and the work waiting for its release.
    bool held = false;
    std::vector<std::function<void()>> waiting;

    // The gesture as the events told it so far.
    Qt::MouseButtons buttons;
    Press press;
    std::set<int> keys;

    std::vector<Guard*> guards;
    int doubleClicksTaken = 0;

    void release()
    {
        held = false;
        // Posted, so each runs after the release (or the key) has been handled in full.
        for (std::function<void()>& work : std::exchange(waiting, {}))
            PostToGuiThread(std::move(work));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override;

private:
    void follow(QEvent* event);
};

QPointer<MouseHold> watch;

// The gesture a window was opened in, and what of it is still to come.
class Guard : public GestureGuard {
public:
    explicit Guard(QWidget* window)
        : window_(window), buttons_(watch->buttons), press_(watch->press), keys_(watch->keys)
    {
        watch->guards.push_back(this);
    }
    ~Guard() override
    {
        if (watch)
            watch->guards.erase(std::remove(watch->guards.begin(), watch->guards.end(), this), watch->guards.end());
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // True when the event belongs to the gesture and is taken from the program.
    bool takes(QEvent* event)
    {
        if (!window_ || !event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return takesPress(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (!(buttons_ & button))
                return false;
            buttons_ &= ~Qt::MouseButtons(button);
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!keys_.count(key->key()))
                return false;
            // A fresh press of the key: its release was not told, the key is down anew.
            if (!key->isAutoRepeat()) {
                keys_.erase(key->key());
                return false;
            }
            return true;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!keys_.count(key->key()))
                return false;
            if (!key->isAutoRepeat())
                keys_.erase(key->key());
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool takesPress(const QMouseEvent& event)
    {
        if (!SecondClickOf(press_, event)) {
            // A click of its own: the gesture is over, nothing more of it is taken but the
            // releases of the other buttons still held since it began. The button pressed anew
            // was released meanwhile, though its release was not told.
            press_.valid = false;
            buttons_ &= ~Qt::MouseButtons(event.button());
            return false;
        }
        buttons_ |= event.button();
        if (!secondClick_) {
            secondClick_ = true;
            ++watch->doubleClicksTaken;
        }
        return true;
    }

    QPointer<QWidget> window_;
    Qt::MouseButtons buttons_;
    Press press_;
    std::set<int> keys_;
    bool secondClick_ = false;
};

bool MouseHold::eventFilter(QObject*, QEvent* event)
{
    bool taken = false;
    // A copy: a guard may end while the event is looked at.
    for (Guard* guard : std::vector<Guard*>(guards))
        if (std::find(guards.begin(), guards.end(), guard) != guards.end() && guard->takes(event))
            taken = true;
    follow(event);
    return taken;
}

void MouseHold::follow(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        buttons = mouse->buttons();
        held = buttons != Qt::NoButton;
        if (event->type() == QEvent::MouseButtonPress)
            press = {true, mouse->button(), mouse->globalPosition(), mouse->timestamp()};
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        buttons = mouse->buttons();
        if (buttons == Qt::NoButton && (held || !waiting.empty()))
            release();
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->spontaneous() && !key->isAutoRepeat())
            keys.insert(key->key());
        if (held || !waiting.empty())
            release();
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            keys.erase(key->key());
        break;
    }
    default:
        break;
    }
}

}  // namespace

void WatchMouseButtons()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || watch)
        return;
    watch = new MouseHold(app);
    app->installEventFilter(watch);
}

bool MouseButtonHeld()
{
    return watch && watch->held;
}

void PostAfterMouseRelease(std::function<void()> work)
{
    if (watch && watch->held)
        watch->waiting.push_back(std::move(work));
    else
        PostToGuiThread(std::move(work));
}

std::unique_ptr<GestureGuard> GuardAgainstGesture(QWidget* window)
{
    if (!watch)
        return nullptr;
    return std::make_unique<Guard>(window);
}

int DoubleClicksTakenFromGestures()
{
    return watch ? watch->doubleClicksTaken : 0;
}
