// Test support: a real message box looked at once it is open and closed as a person would, by
// its first button. For tests that show boxes (RUR_UNATTENDED "0") instead of answering them.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace formstest {

// Looks for the next shown box from the event loop until it is open, hands it to `look`, then
// presses its first button. Call before the code that shows the box; `context` must outlive it.
inline void AnswerNextShownMessageBox(QObject& context, std::function<void(QMessageBox&)> look)
{
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [&context, look = std::move(look), weak = std::weak_ptr<std::function<void()>>(answer)] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
                box = candidate;
        if (!box) {
            if (auto again = weak.lock())
                QTimer::singleShot(0, &context, [again] { (*again)(); });
            return;
        }
        look(*box);
        box->buttons().front()->click();
    };
    QTimer::singleShot(0, &context, [answer] { (*answer)(); });
}

}  // namespace formstest
