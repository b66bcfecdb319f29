// WTimer: raises Timer on its handlers every interval while started; a single-shot timer
// stops itself after one tick. It lives on the GUI thread.
#pragma once

#include "platform/forms/wobject.h"

#include <memory>

class QTimer;

class WTimer : public WObject {
public:
    WTimer();
    ~WTimer() override;
    void SetInterval(int milliseconds);
    int GetInterval() const;
    void SetSingleShot(bool on);
    void Start();
    void Start(int milliseconds) { SetInterval(milliseconds); Start(); }
    void Stop();
    bool IsRunning() const;

private:
    std::unique_ptr<QTimer> timer_;
};
