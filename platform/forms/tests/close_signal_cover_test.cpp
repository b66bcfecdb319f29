// SIGTERM while a box waits for its answer under a modal window that runs no loop of its own (a
// progress window made while the box was open): the box is ended all the same, and the close
// reaches the program once its loop has run out. A program of its own: a signal stays received.
#include "forms_fixture.h"
#include "platform/forms/wclosesignals.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kBoundMs = 20000;

using CloseSignalCoverTest = FormsTest;

TEST_F(CloseSignalCoverTest, ABoxCoveredByAModalWindowWithoutALoopIsEndedAndTheCloseFollows)
{
    InstallCloseSignalHandlers();
    ListenForCloseSignals();
    int closes = 0;
    DeliverCloseSignals([&closes] {
        ++closes;
        return true;
    });
    QWidget cover;
    cover.setWindowModality(Qt::ApplicationModal);
    bool boxEnded = false;
    QTimer::singleShot(0, [&] {
        QMessageBox box(QMessageBox::Information, "rur", "Wartet", QMessageBox::Ok);
        QTimer::singleShot(0, &box, [&cover] {
            // Made while the box is open, it stands over it and takes its input.
            cover.show();
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        });
        box.exec();
        boxEnded = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&boxEnded] { return boxEnded; }, kBoundMs)) << "the covered box is ended";
    cover.hide();
    EXPECT_TRUE(QTest::qWaitFor([&closes] { return closes == 1; }, kBoundMs)) << "the close follows";
}

}  // namespace
