// The hold of a mouse button, watched by an event filter of the application, and the work
// waiting for its release.
#include "platform/forms/wmousehold.h"

#include "platform/forms/wapplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

class MouseHold : public QObject {
public:
    using QObject::QObject;

    bool held = false;
    std::vector<std::function<void()>> waiting;

    void release()
    {
        held = false;
        // Posted, so each runs after the release (or the key) has been handled in full.
        for (std::function<void()>& work : std::exchange(waiting, {}))
            PostToGuiThread(std::move(work));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            held = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton && (held || !waiting.empty()))
                release();
            break;
        case QEvent::KeyPress:
            if (held || !waiting.empty())
                release();
            break;
        default:
            break;
        }
        return false;
    }
};

QPointer<MouseHold> watch;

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
