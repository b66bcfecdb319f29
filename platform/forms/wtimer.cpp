// Timer over QTimer.
#include "platform/forms/wtimer.h"

#include "platform/forms/wapplication.h"

#include <QTimer>

// Owns a QTimer and passes its timeouts on to the handlers as Timer events; the GUI application is
// ensured first, because the ticks come from Qt's event loop.
WTimer::WTimer() {
    EnsureGuiApplication();
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { FireEvent(WEvent::Timer); });
}

WTimer::~WTimer() = default;

// A negative interval counts as 0.
void WTimer::SetInterval(int milliseconds) { timer_->setInterval(std::max(0, milliseconds)); }
int WTimer::GetInterval() const { return timer_->interval(); }
void WTimer::SetSingleShot(bool on) { timer_->setSingleShot(on); }
void WTimer::Start() { timer_->start(); }
void WTimer::Stop() { timer_->stop(); }
bool WTimer::IsRunning() const { return timer_->isActive(); }
