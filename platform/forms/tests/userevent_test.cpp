// User events: posted from any thread, delivered on the GUI thread to the form's handlers;
// dropped with their data freed when the form's window is gone; kept by the poster when the
// post fails.
#include "demo_form.h"
#include "forms_fixture.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Counts how many payloads are freed, wherever that happens.
std::atomic<int> payloadsFreed{0};

// The destructor adds to a counter shared by all tests of this file, so each test that reads it
// sets it to 0 first. The counter is atomic because a payload may be freed on a worker thread as
// well as on the GUI thread.
struct Payload {
    explicit Payload(std::string c) : caption(std::move(c)) {}
    std::string caption;
    ~Payload() { ++payloadsFreed; }
};

using FormsUserEvent = FormsTest;

TEST_F(FormsUserEvent, PostFromAWorkerThreadReachesTheHandlerOnTheGuiThread) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    payloadsFreed = 0;
    std::vector<std::pair<int, std::string>> received;
    QThread* handlerThread = nullptr;
    // An event carries either an object or a plain number. Get lends the object without taking it
    // and gives null for a number, so 113 is recorded with its caption and 102 with "7".
    form.AddEventHandler(WEvent::User, &form, [&](WObject*, WObject* source, WEventData* data) {
        EXPECT_EQ(source, &form);
        auto* user = static_cast<WUserEventData*>(data);
        handlerThread = QThread::currentThread();
        Payload* payload = user->data.Get<Payload>();
        received.emplace_back(user->number, payload ? payload->caption : std::to_string(user->data.GetValue()));
        return true;
    });

    bool posted = false, postedNumber = false;
    std::thread worker([&] {
        auto payload = std::make_unique<Payload>("from worker");
        // The pointer is passed as it is, without std::move, and the post empties it only on
        // success; a failed post leaves it filled.
        posted = PostUserEvent(&form, 113, payload);
        EXPECT_EQ(payload, nullptr);  // the event owns it now
        postedNumber = PostUserEvent(&form, 102, std::intptr_t{7});
    });
    // The join comes before the flags are read, so the worker has finished writing them and both
    // events are queued.
    worker.join();
    ASSERT_TRUE(posted);
    ASSERT_TRUE(postedNumber);
    EXPECT_TRUE(received.empty());  // nothing is called directly from the worker

    ProcessPendingEvents();
    EXPECT_EQ(handlerThread, QCoreApplication::instance()->thread());
    // Events arrive in the order in which they were posted.
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{113, "from worker"}, {102, "7"}}));
    EXPECT_EQ(payloadsFreed, 1);  // freed with the event, since no handler released it
}

TEST_F(FormsUserEvent, ReceiverThatReleasesTheDataOwnsIt) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    payloadsFreed = 0;
    std::unique_ptr<Payload> kept;
    form.AddEventHandler(WEvent::User, &form, [&](WObject*, WObject*, WEventData* data) {
        // Release moves ownership out of the event, so the event frees nothing when it goes. The
        // payload lives until kept is reset, and the count goes from 0 to 1 only then.
        kept = static_cast<WUserEventData*>(data)->data.Release<Payload>();
        return true;
    });
    auto payload = std::make_unique<Payload>("kept");
    ASSERT_TRUE(PostUserEvent(&form, 113, payload));
    ProcessPendingEvents();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->caption, "kept");
    EXPECT_EQ(payloadsFreed, 0);
    kept.reset();
    EXPECT_EQ(payloadsFreed, 1);
}

TEST_F(FormsUserEvent, EventPendingForADestroyedFormIsDroppedAndItsDataFreed) {
    payloadsFreed = 0;
    int delivered = 0;
    {
        // The inner scope ends the form before the last round of events, which must neither
        // deliver anything nor free a payload a second time.
        DemoForm form;
        ASSERT_TRUE(form.Create());
        form.AddEventHandler(WEvent::User, &form, [&](WObject*, WObject*, WEventData*) { return ++delivered, true; });
        std::thread worker([&] {
            for (int i = 0; i < 3; ++i) {
                auto payload = std::make_unique<Payload>("late");
                EXPECT_TRUE(PostUserEvent(&form, 113, payload));
            }
        });
        worker.join();
        // Destroy takes the window away while the form object lives on, with three events still
        // pending. They are dropped and their payloads freed although the handler is still
        // registered.
        EXPECT_TRUE(form.Destroy());
        ProcessPendingEvents();
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(payloadsFreed, 3);
    }
    ProcessPendingEvents();
    EXPECT_EQ(payloadsFreed, 3);
}

TEST_F(FormsUserEvent, FailedPostLeavesTheDataWithThePoster) {
    payloadsFreed = 0;
    auto payload = std::make_unique<Payload>("mine");
    // A form that was never created has no window to post to, so the post fails and the caller
    // keeps its payload.
    DemoForm neverCreated;
    EXPECT_FALSE(PostUserEvent(&neverCreated, 113, payload));
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->caption, "mine");

    // After the delete the pointer serves only as an address to post to. The post must fail for it
    // as for a form without a window and leave the same payload with the caller once more.
    auto* dangling = new DemoForm;
    ASSERT_TRUE(dangling->Create());
    delete dangling;
    ProcessPendingEvents();
    EXPECT_FALSE(PostUserEvent(dangling, 113, payload));
    EXPECT_NE(payload, nullptr);
    EXPECT_FALSE(PostUserEvent(nullptr, 113));
    EXPECT_EQ(payloadsFreed, 0);
}

TEST_F(FormsUserEvent, PostedCloseRunsTheCloseProtocolOnTheGuiThread) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    int closes = 0, destroys = 0;
    // The handler counts the call and returns false, which lets the close go on to Destroy.
    form.AddEventHandler(WEvent::Close, &form, [&](WObject*, WObject*, WEventData*) { return ++closes, false; });
    form.AddEventHandler(WEvent::Destroy, &form, [&](WObject*, WObject*, WEventData*) { return ++destroys, false; });
    std::thread worker([&] { EXPECT_TRUE(form.PostClose()); });
    worker.join();
    // PostClose only queues the request: after the join the window still exists, and it closes
    // when the GUI thread handles its events.
    EXPECT_TRUE(form.IsCreated());
    ProcessPendingEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(form.IsCreated());
    // With the window gone there is nothing left to close, so a second request is refused.
    EXPECT_FALSE(form.PostClose());
}

}  // namespace
