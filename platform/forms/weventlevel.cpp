// The level of the event handling: the depth of the event loops running, the modal windows and
// the popup open, and the passes of long works; work waiting for a level looks again at a short
// interval until it is back, from whichever loop runs then.
#include "platform/forms/weventlevel.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

struct EventLevel::State {
    int loops = 0;
    std::vector<QPointer<QWidget>> modal;
    QPointer<QWidget> popup;
};

namespace {

// How often work that waits looks whether its level is back. The look is cheap, and a box told
// a few hundredths of a second after the window over it closed is told at once for a person.
constexpr int kLookInterval = 20;  // ms

// GUI thread only.
int workPasses = 0;

struct Waiting {
    EventLevel level;
    std::function<void()> work;
};
std::deque<Waiting> waiting;
QPointer<QTimer> lookTimer;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

std::vector<QPointer<QWidget>> openModalWindows()
{
    std::vector<QPointer<QWidget>> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            open.emplace_back(window);
    return open;
}

// Runs, in the order they came, the waiting works whose level is back; each is taken before it
// runs, so one that opens a box of its own is not run again from that box's loop.
void runWaiting()
{
    for (std::size_t index = 0; index < waiting.size();) {
        if (!waiting[index].level.Reached()) {
            ++index;
            continue;
        }
        std::function<void()> work = std::move(waiting[index].work);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(index));
        work();
        index = 0;
    }
    if (waiting.empty() && lookTimer)
        lookTimer->stop();
}

}  // namespace

EventLevel EventLevel::Now()
{
    auto state = std::make_shared<State>();
    state->loops = loopLevel();
    state->modal = openModalWindows();
    state->popup = QApplication::activePopupWidget();
    EventLevel level;
    level.state_ = std::move(state);
    return level;
}

bool EventLevel::Reached() const
{
    if (workPasses > 0)
        return false;
    if (!state_)
        return true;
    if (loopLevel() > state_->loops)
        return false;
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != state_->popup)
        return false;
    for (const QPointer<QWidget>& window : openModalWindows())
        if (std::find(state_->modal.begin(), state_->modal.end(), window) == state_->modal.end())
            return false;
    return true;
}

void RunAtEventLevel(const EventLevel& level, std::function<void()> work)
{
    if (level.Reached()) {
        work();
        return;
    }
    waiting.push_back({level, std::move(work)});
    if (!lookTimer) {
        lookTimer = new QTimer(QCoreApplication::instance());
        lookTimer->setInterval(kLookInterval);
        QObject::connect(lookTimer, &QTimer::timeout, lookTimer, &runWaiting);
    }
    if (!lookTimer->isActive())
        lookTimer->start();
}

WorkEventPass::WorkEventPass()
{
    ++workPasses;
}

WorkEventPass::~WorkEventPass()
{
    --workPasses;
}
