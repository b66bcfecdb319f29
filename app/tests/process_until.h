// For tests of the main window: runs the window's events until a condition holds, with a
// generous limit that guards against a hanging test and measures nothing.
#pragma once

#include "tests/support/hang_bound.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace testsupport {

// False when the condition still does not hold within the bound against a hang.
inline bool processUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kHangBoundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace testsupport
