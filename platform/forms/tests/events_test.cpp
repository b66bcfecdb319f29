// Handler chains (newest first, insertion at a position, first true ends the chain), member
// handlers and their removal, and the application driver with its quit message.
#include "forms_fixture.h"

#include "platform/forms/wapplication.h"
#include "platform/forms/wobject.h"

#include <thread>

namespace {

// Event target whose two member handlers differ only in their return value, so `calls` shows both
// the run order and the handler at which a chain ended.
class Recorder : public WObject {
public:
    std::vector<std::string> calls;
    bool Stop(WObject*, WEventData*) {
        calls.push_back("stop");
        return true;
    }
    bool Pass(WObject*, WEventData*) {
        calls.push_back("pass");
        return false;
    }
};

// Builds a handler that notes its name and returns a fixed result. The log is captured by
// reference and must outlive each firing of the handler; name and result are copied, so
// temporaries may be passed.
WEventHandler record(std::vector<std::string>& log, std::string name, bool result) {
    return [&log, name, result](WObject*, WObject*, WEventData*) {
        log.push_back(name);
        return result;
    };
}

using FormsEventChain = FormsTest;

TEST_F(FormsEventChain, NewestHandlerRunsFirstAndTrueEndsTheChain) {
    struct Case {
        std::vector<bool> results;  // in registration order
        std::vector<std::string> expectedCalls;
        bool expectedTaken;
    };
    // Handler i is named "h" plus i and the newest runs first, so each row of results is read from
    // right to left. In the third case h2 returns false, h1 returns true and h0 is not called. In
    // the second case the true comes from h0, the last to run, so all three names appear and the
    // event still counts as taken.
    const std::vector<Case> cases = {
        {{false, false, false}, {"h2", "h1", "h0"}, false},
        {{true, false, false}, {"h2", "h1", "h0"}, true},
        {{false, true, false}, {"h2", "h1"}, true},
        {{false, false, true}, {"h2"}, true},
    };
    for (const auto& c : cases) {
        // A fresh source per case keeps the handlers of the previous case out of the chain.
        WObject source;
        std::vector<std::string> log;
        for (std::size_t i = 0; i < c.results.size(); ++i)
            source.AddEventHandler(WEvent::Click, nullptr, record(log, "h" + std::to_string(i), c.results[i]));
        EXPECT_EQ(source.FireEvent(WEvent::Click), c.expectedTaken);
        EXPECT_EQ(log, c.expectedCalls);
    }
}

TEST_F(FormsEventChain, InsertedHandlerRunsAtItsPosition) {
    WObject source;
    std::vector<std::string> log;
    source.AddEventHandler(WEvent::Click, nullptr, record(log, "save", true));
    source.AddEventHandler(WEvent::Click, nullptr, record(log, "guard", false));
    // Second in the run order: behind the guard, in front of the save.
    source.InsertEventHandler(WEvent::Click, 1, nullptr, record(log, "inserted", false));
    // A position past the end appends instead of failing. The handler then stands behind "save",
    // whose true ends the chain, so it is missing from the log and only the count of 4 proves that
    // it was added.
    source.InsertEventHandler(WEvent::Click, 99, nullptr, record(log, "last", false));
    EXPECT_TRUE(source.FireEvent(WEvent::Click));
    EXPECT_EQ(log, (std::vector<std::string>{"guard", "inserted", "save"}));
    EXPECT_EQ(source.GetEventHandlerCount(WEvent::Click), 4);
}

TEST_F(FormsEventChain, MemberHandlersReceiveTheirObjectAndCanBeRemoved) {
    WObject source;
    Recorder form;
    source.AddEventHandler(WEvent::LostFocus, &form, &Recorder::Stop);
    source.AddEventHandler(WEvent::LostFocus, &form, &Recorder::Pass);
    WEventData data;
    EXPECT_TRUE(source.FireEvent(WEvent::LostFocus, &data));
    // The data object was passed in without an event set by the test; firing fills it in.
    EXPECT_EQ(data.event, WEvent::LostFocus);
    EXPECT_EQ(form.calls, (std::vector<std::string>{"pass", "stop"}));

    EXPECT_TRUE(source.RemoveEventHandler(WEvent::LostFocus, &form, &Recorder::Stop));
    // The first call already took the handler out, so a repeated removal finds nothing and returns
    // false.
    EXPECT_FALSE(source.RemoveEventHandler(WEvent::LostFocus, &form, &Recorder::Stop));
    form.calls.clear();
    EXPECT_FALSE(source.FireEvent(WEvent::LostFocus));
    EXPECT_EQ(form.calls, (std::vector<std::string>{"pass"}));

    source.AddEventHandler(WEvent::Click, &form, &Recorder::Stop);
    // Removal by object spans events: Pass is still registered for LostFocus and Stop for Click,
    // which makes 2.
    EXPECT_EQ(source.RemoveEventHandlers(&form), 2);
    EXPECT_EQ(source.GetEventHandlerCount(WEvent::LostFocus) + source.GetEventHandlerCount(WEvent::Click), 0);
}

TEST_F(FormsEventChain, HandlerRemovedDuringTheChainDoesNotRunAfterwards) {
    WObject source;
    std::vector<std::string> log;
    // Registered first, so it would run last. The returned id is what the later handler uses to
    // remove it while the chain is running.
    int victim = source.AddEventHandler(WEvent::Click, nullptr, record(log, "victim", false));
    source.AddEventHandler(WEvent::Click, nullptr, [&](WObject*, WObject* s, WEventData*) {
        log.push_back("remover");
        // `s` is the object that fired the event. The removal must count for the chain in
        // progress: calling handlers from a plain copy taken at the start would still log
        // "victim".
        s->RemoveEventHandler(victim);
        return false;
    });
    EXPECT_FALSE(source.FireEvent(WEvent::Click));
    EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
}

using FormsApplication = FormsTest;

TEST_F(FormsApplication, StartEventCanAbortTheRunButTheEndEventAlwaysRuns) {
    for (bool abort : {false, true}) {
        WExeApplication app;
        std::vector<std::string> log;
        app.AddEventHandler(WEvent::AppStart, &app, [&](WObject*, WObject*, WEventData* d) {
            log.push_back("main");
            if (abort) {
                // The cast relies on the application events passing a WApplicationEventData. With
                // abort set, AppRun is skipped and the exit code given here becomes the result of
                // Execute.
                static_cast<WApplicationEventData*>(d)->abort = true;
                static_cast<WApplicationEventData*>(d)->exitCode = -1;
            }
            return true;
        });
        // Registered later, so it runs first and lets the event go on.
        app.AddEventHandler(WEvent::AppStart, &app, record(log, "splash", false));
        app.AddEventHandler(WEvent::AppRun, &app, [&](WObject*, WObject*, WEventData* d) {
            log.push_back("run");
            static_cast<WApplicationEventData*>(d)->exitCode = 5;
            return true;
        });
        app.AddEventHandler(WEvent::AppEnd, &app, record(log, "end", true));
        // A writable array, because argv takes char* and a string literal does not convert to
        // that.
        char name[] = "rur.test";
        char* argv[] = {name};
        int code = app.Execute(1, argv);
        if (abort) {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(log, (std::vector<std::string>{"splash", "main", "end"}));
        } else {
            EXPECT_EQ(code, 5);
            EXPECT_EQ(log, (std::vector<std::string>{"splash", "main", "run", "end"}));
        }
        // The program name, argv[0], is kept as the first argument.
        EXPECT_EQ(app.GetArguments(), std::vector<std::string>{"rur.test"});
    }
}

TEST_F(FormsApplication, QuitMessageFromAnotherThreadEndsTheLoopWithItsCode) {
    WExeApplication app;
    std::thread worker([] { PostQuitMessage(42); });
    // Joining first means the quit message is posted before the loop starts, so it must be kept
    // until RunMessageLoop picks it up; if it were lost, the loop would not end here.
    worker.join();
    EXPECT_EQ(app.RunMessageLoop(), 42);
    EXPECT_EQ(WExeApplication::GetApplication(), &app);
}

}  // namespace
