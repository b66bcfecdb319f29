// The level of the event handling: work that waits for a level runs neither inside a long work's
// event pass, nor in an event loop, modal window or popup opened since, and runs once they are
// over; work that comes at its level, also inside a dialog's own loop, runs at once.
#include "forms_fixture.h"
#include "platform/forms/weventlevel.h"

#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

constexpr int kBoundMs = 20000;

// What opens over the level the test stands at: it calls `inside` while open, then ends.
struct Opening {
    const char* name;
    std::function<void(const std::function<void()>& inside)> open;
};

const Opening kOpenings[] = {
    {"a long work's event pass",
     [](const std::function<void()>& inside) {
         const WorkEventPass pass;
         ProcessPendingEvents();
         inside();
     }},
    {"an event loop",
     [](const std::function<void()>& inside) {
         QEventLoop loop;
         QTimer::singleShot(0, &loop, [&] {
             inside();
             loop.quit();
         });
         loop.exec();
     }},
    {"a modal window without a loop of its own",
     [](const std::function<void()>& inside) {
         QWidget window;
         window.setWindowModality(Qt::ApplicationModal);
         window.show();
         inside();
         window.hide();
     }},
    {"a popup menu",
     [](const std::function<void()>& inside) {
         QMenu menu;
         menu.addAction("Kopieren");
         menu.popup(QPoint(10, 10));
         ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, kBoundMs));
         inside();
         menu.hide();
     }},
};

using EventLevelTest = FormsTest;

TEST_F(EventLevelTest, WorkWaitsUntilWhatOpenedSinceIsOverAndThenRuns)
{
    for (const Opening& opening : kOpenings) {
        SCOPED_TRACE(opening.name);
        const EventLevel level = EventLevel::Now();
        ASSERT_TRUE(level.Reached());
        int runs = 0;
        bool reachedInside = true;
        opening.open([&] {
            reachedInside = level.Reached();
            RunAtEventLevel(level, [&runs] { ++runs; });
            // Whatever events are let through meanwhile, it does not run in there.
            ProcessPendingEvents();
            EXPECT_EQ(runs, 0);
        });
        EXPECT_FALSE(reachedInside);
        EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, kBoundMs)) << "runs once it is over";
        ProcessPendingEvents();
        EXPECT_EQ(runs, 1);
    }
}

// Work that comes where its level was taken runs at once, also inside a modal window's own
// event loop (a box told in the dialog where its text was left).
TEST_F(EventLevelTest, WorkAtItsOwnLevelRunsAtOnceAlsoInsideADialogsLoop)
{
    QWidget window;
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    int runs = -1;
    QTimer::singleShot(0, &loop, [&] {
        window.show();
        const EventLevel level = EventLevel::Now();
        runs = 0;
        RunAtEventLevel(level, [&runs] { ++runs; });
        EXPECT_EQ(runs, 1);
        window.hide();
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(runs, 1);
}

}  // namespace
