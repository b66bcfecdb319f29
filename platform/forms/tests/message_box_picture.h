// For picture tests of message boxes: the next box a call shows is shown for real, pictured
// into the tests' picture folder once it is open, and closed with its first button as a person
// would; the caption, text and place it showed come back.
#pragma once

#include "tests/support/screenshot_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace formstest {

struct ShownBox {
    std::string caption, text;
    QRect frame;     // the box on the screen, its frame included
    QRect button;    // its first button, in screen coordinates
    QRect screen;    // the room the screen offers windows
};

// Runs `show` with boxes shown for real (RUR_UNATTENDED=0 while it runs); the first box that
// opens is saved as <name>.png and closed. Later boxes of the call are closed unpictured.
inline ShownBox pictureOfNextMessageBox(const std::string& name, const std::function<void()>& show)
{
    ShownBox shown;
    bool pictured = false;
    QObject answerer;
    std::function<void()> answer = [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
                box = candidate;
        if (box) {
            if (!pictured) {
                pictured = true;
                QAbstractButton* first = box->buttons().front();
                shown = {box->windowTitle().toStdString(), box->text().toStdString(), box->frameGeometry(),
                         QRect(first->mapToGlobal(QPoint(0, 0)), first->size()),
                         box->screen()->availableGeometry()};
                std::filesystem::create_directories(testsupport::screenshotFolder());
                box->grab().save(QString::fromStdString(testsupport::screenshotFolder() + name + ".png"));
            }
            box->buttons().front()->click();
        }
        QTimer::singleShot(10, &answerer, answer);
    };
    QTimer::singleShot(0, &answerer, answer);
    ::setenv("RUR_UNATTENDED", "0", 1);
    show();
    ::setenv("RUR_UNATTENDED", "1", 1);
    return shown;
}

}  // namespace formstest
