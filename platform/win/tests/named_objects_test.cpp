// Tests of named events, mutexes and shared memory blocks, within one process and across
// processes: existence while held, removal when the last holder dies, reset kinds, time-outs,
// abandoned mutexes and a counter kept consistent under a mutex. Other processes are this test
// binary itself, started again in a child role.
#include "platform/win/named_objects.h"
#include "platform/win/process.h"

#include "platform/win/tests/child_role.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void blockForever()
{
    for (;;)
        ::pause();
}

void touch(const std::string& path)
{
    std::ofstream(path) << "ready";
}

// Child roles. Each writes a ready file (or sets its event) once it holds what it was asked to.
const bool kPlayedChildRole = childrole::playIfAsked({
    {"hold-event",
     [](const std::vector<std::string>& a) {
         win::NamedEvent event;
         if (!event.create(a.at(0), win::NamedEvent::Reset::Manual, false))
             return 3;
         event.set();
         blockForever();
         return 0;
     }},
    {"own-mutex",
     [](const std::vector<std::string>& a) {
         win::NamedMutex mutex;
         if (!mutex.create(a.at(0), false) || mutex.wait(win::kInfinite) != win::WaitResult::Signaled)
             return 3;
         touch(a.at(1));
         blockForever();
         return 0;
     }},
    {"wait-event",
     [](const std::vector<std::string>& a) {
         win::NamedEvent event;
         if (!event.create(a.at(0), win::NamedEvent::Reset::Auto, false))
             return 3;
         touch(a.at(1));
         return event.wait(static_cast<std::uint32_t>(std::stoul(a.at(2)))) == win::WaitResult::Signaled ? 0 : 1;
     }},
    // Increments the first word of a shared block under a mutex, reading and writing apart, so
    // that a missing exclusion loses increments. All counters start together on the event "go".
    {"count",
     [](const std::vector<std::string>& a) {
         win::SharedMemory block;
         win::NamedMutex mutex;
         win::NamedEvent go;
         if (!block.create(a.at(0), sizeof(std::uint32_t)) || !mutex.create(a.at(0), false) ||
             !go.create("go", win::NamedEvent::Reset::Manual, false))
             return 3;
         touch(a.at(2));
         if (go.wait(childrole::kHangBoundMs) != win::WaitResult::Signaled)
             return 5;
         auto* counter = static_cast<std::uint32_t*>(block.data());
         for (int i = std::stoi(a.at(1)); i > 0; --i) {
             if (mutex.wait(win::kInfinite) != win::WaitResult::Signaled)
                 return 4;
             const std::uint32_t seen = std::atomic_ref<std::uint32_t>(*counter).load(std::memory_order_relaxed);
             sched_yield();
             std::atomic_ref<std::uint32_t>(*counter).store(seen + 1, std::memory_order_relaxed);
             mutex.release();
         }
         return 0;
     }},
});

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Every test gets its own runtime folder, which started children inherit through the environment.
class NamedObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = temp_.directory();
        ::setenv("RUR_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("RUR_RUNTIME_DIR"); }

    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    win::Process startChild(const std::string& role, const std::vector<std::string>& args)
    {
        win::Process child;
        std::string error;
        EXPECT_TRUE(child.start(childrole::ownExecutable(), childrole::arguments(role, args), {}, &error)) << error;
        return child;
    }

    testsupport::TempDir temp_;

    std::string dir_;
};

TEST_F(NamedObjects, EventHeldByAKilledProcessNoLongerExists)
{
    EXPECT_FALSE(win::namedEventExists("rur.rorov"));
    win::Process holder = startChild("hold-event", {"rur.rorov"});
    ASSERT_TRUE(childrole::waitUntil([] { return win::namedEventExists("rur.rorov"); }, childrole::kHangBoundMs));

    {
        win::NamedEvent second;
        ASSERT_TRUE(second.create("rur.rorov", win::NamedEvent::Reset::Manual, false));
        EXPECT_TRUE(second.alreadyExisted());
        ASSERT_TRUE(childrole::waitUntil([&] { return second.isSet(); }, childrole::kHangBoundMs)) << "the holder's set is not seen";
    }
    EXPECT_TRUE(win::namedEventExists("rur.rorov")) << "closing the second handle must not end the holder's";

    ASSERT_TRUE(holder.terminate(0));
    EXPECT_FALSE(win::namedEventExists("rur.rorov"));

    win::NamedEvent fresh;
    ASSERT_TRUE(fresh.create("rur.rorov", win::NamedEvent::Reset::Manual, false));
    EXPECT_FALSE(fresh.alreadyExisted());
    EXPECT_FALSE(fresh.isSet()) << "a new event must not inherit the dead holder's state";
}

TEST_F(NamedObjects, EventExistsWhileAnyHandleIsOpenAndStartsAfreshAfterward)
{
    {
        win::NamedEvent first;
        win::NamedEvent second;
        ASSERT_TRUE(first.create("rur.sync", win::NamedEvent::Reset::Manual, false));
        EXPECT_FALSE(first.alreadyExisted());
        ASSERT_TRUE(first.set());
        // The existing event keeps its kind and state; the arguments apply only to a new one.
        ASSERT_TRUE(second.create("rur.sync", win::NamedEvent::Reset::Auto, false));
        EXPECT_TRUE(second.alreadyExisted());
        EXPECT_EQ(second.wait(0), win::WaitResult::Signaled);
        EXPECT_TRUE(second.isSet()) << "a manual-reset event opened as auto-reset was reset by a wait";
        first.close();
        EXPECT_FALSE(first.isOpen());
        EXPECT_EQ(first.wait(0), win::WaitResult::Failed);
        EXPECT_TRUE(win::namedEventExists("rur.sync"));
    }
    EXPECT_FALSE(win::namedEventExists("rur.sync"));

    win::NamedEvent again;
    ASSERT_TRUE(again.create("rur.sync", win::NamedEvent::Reset::Manual, true));
    EXPECT_FALSE(again.alreadyExisted());
    EXPECT_TRUE(again.isSet()) << "the initial state of a new event";
}

TEST_F(NamedObjects, StartedProgramsDoNotInheritAHold)
{
    win::NamedEvent event;
    ASSERT_TRUE(event.create("rur.palmsync", win::NamedEvent::Reset::Manual, false));
    win::Process child = startChild("wait-event", {"unrelated", file("ready"), std::to_string(childrole::kHangBoundMs)});
    ASSERT_TRUE(childrole::waitUntil([&] { return fs::exists(file("ready")); }, childrole::kHangBoundMs));
    event.close();
    EXPECT_FALSE(win::namedEventExists("rur.palmsync"));
    child.terminate(0);
}

TEST_F(NamedObjects, ManualResetEventStaysSetUntilReset)
{
    win::NamedEvent event;
    ASSERT_TRUE(event.create("manual", win::NamedEvent::Reset::Manual, false));
    EXPECT_EQ(event.wait(0), win::WaitResult::Timeout);

    // A waiter already asleep on another handle of the same name is woken by the set.
    win::NamedEvent other;
    ASSERT_TRUE(other.create("manual", win::NamedEvent::Reset::Manual, false));
    // Nothing but the set can end its wait with Signaled; the time-out only bounds a hang.
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = other.wait(60000) == win::WaitResult::Signaled; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    ASSERT_TRUE(event.set());
    waiter.join();
    EXPECT_TRUE(woke);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(event.wait(0), win::WaitResult::Signaled);
    EXPECT_TRUE(other.isSet());
    ASSERT_TRUE(other.reset());
    EXPECT_FALSE(event.isSet());
    EXPECT_EQ(event.wait(0), win::WaitResult::Timeout);
}

TEST_F(NamedObjects, AutoResetEventWakesExactlyOneWaiterAndResets)
{
    win::NamedEvent event;
    ASSERT_TRUE(event.create("wabsync_command_event", win::NamedEvent::Reset::Auto, false));
    constexpr int kWaiters = 3;
    std::vector<win::Process> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.push_back(startChild("wait-event", {"wabsync_command_event", file("ready" + std::to_string(i)), "60000"}));
    for (int i = 0; i < kWaiters; ++i)
        ASSERT_TRUE(childrole::waitUntil([&] { return fs::exists(file("ready" + std::to_string(i))); }, childrole::kHangBoundMs));
    // A waiter still on its way into the wait takes a set just as well: the event stays set
    // until one wait takes it. The waits outlast the test, so only a set ends one.
    const auto ended = [&] {
        int count = 0;
        for (win::Process& waiter : waiters)
            count += waiter.hasEnded() ? 1 : 0;
        return count;
    };

    // Each set ends exactly one wait and is used up by it.
    for (int set = 1; set <= 2; ++set) {
        ASSERT_TRUE(event.set());
        ASSERT_TRUE(childrole::waitUntil([&] { return ended() >= set; }, childrole::kHangBoundMs)) << set;
        EXPECT_FALSE(event.isSet()) << set;
        EXPECT_EQ(ended(), set);
    }
    for (win::Process& waiter : waiters) {
        if (waiter.hasEnded())
            EXPECT_EQ(waiter.exitCode(), 0);
        else
            waiter.terminate(0);
    }
    EXPECT_EQ(event.wait(0), win::WaitResult::Timeout);

    // Within one process too: a set before the wait is taken by exactly one wait.
    ASSERT_TRUE(event.set());
    EXPECT_TRUE(event.isSet());
    EXPECT_EQ(event.wait(0), win::WaitResult::Signaled);
    EXPECT_EQ(event.wait(0), win::WaitResult::Timeout);
}

TEST_F(NamedObjects, WaitsTimeOutInAboutTheGivenTime)
{
    win::NamedEvent event;
    win::NamedMutex mutex;
    win::NamedMutex rival;
    ASSERT_TRUE(event.create("timed", win::NamedEvent::Reset::Manual, false));
    ASSERT_TRUE(mutex.create("timed", true));
    ASSERT_TRUE(rival.create("timed", false));
    // Never sooner than asked; the upper bound only catches a wait that ignores its time-out.
    for (std::uint32_t timeout : {0u, 40u, 150u}) {
        auto start = Clock::now();
        EXPECT_EQ(event.wait(timeout), win::WaitResult::Timeout);
        EXPECT_GE(msSince(start), timeout);
        EXPECT_LT(msSince(start), timeout + 20000) << timeout;

        start = Clock::now();
        EXPECT_EQ(rival.wait(timeout), win::WaitResult::Timeout);
        EXPECT_GE(msSince(start), timeout);
        EXPECT_LT(msSince(start), timeout + 20000) << timeout;
    }
}

TEST_F(NamedObjects, MutexOfAKilledOwnerGoesToTheNextWaiterAsAbandoned)
{
    win::NamedMutex mutex;
    ASSERT_TRUE(mutex.create("rur.debug.log", false));
    win::Process owner = startChild("own-mutex", {"rur.debug.log", file("owned")});
    ASSERT_TRUE(childrole::waitUntil([&] { return fs::exists(file("owned")); }, childrole::kHangBoundMs));
    EXPECT_EQ(mutex.wait(50), win::WaitResult::Timeout);

    // A waiter blocked when the owner dies gets the mutex (one that comes later gets it as
    // abandoned too, so where the kill meets the wait decides nothing).
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        owner.terminate(0);
    });
    EXPECT_EQ(mutex.wait(60000), win::WaitResult::Abandoned);
    killer.join();
    EXPECT_TRUE(mutex.release());

    EXPECT_EQ(mutex.wait(0), win::WaitResult::Signaled) << "a released mutex is no longer abandoned";
    EXPECT_TRUE(mutex.release());
}

TEST_F(NamedObjects, MutexIsRecursiveForItsOwnerAndExcludesOtherThreads)
{
    win::NamedMutex mutex;
    ASSERT_TRUE(mutex.create("recursive", false));
    EXPECT_FALSE(mutex.release()) << "nobody owns it yet";
    ASSERT_EQ(mutex.wait(0), win::WaitResult::Signaled);
    ASSERT_EQ(mutex.wait(0), win::WaitResult::Signaled);

    // Another thread on the same handle waits until both acquisitions are released.
    std::atomic<int> result{-1};
    std::thread other([&] {
        EXPECT_FALSE(mutex.release()) << "a thread that does not own it cannot release it";
        result = static_cast<int>(mutex.wait(60000));  // only a bound against a hang
        if (result == static_cast<int>(win::WaitResult::Signaled))
            mutex.release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mutex.release());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result, -1) << "still owned once";
    EXPECT_TRUE(mutex.release());
    other.join();
    EXPECT_EQ(result, static_cast<int>(win::WaitResult::Signaled));
    EXPECT_FALSE(mutex.release());

    // A second handle in the same process is another owner.
    win::NamedMutex second;
    ASSERT_TRUE(second.create("recursive", false));
    EXPECT_TRUE(second.alreadyExisted());
    ASSERT_EQ(mutex.wait(0), win::WaitResult::Signaled);
    EXPECT_EQ(second.wait(20), win::WaitResult::Timeout);
    mutex.close();  // closing an owned handle releases it
    EXPECT_EQ(second.wait(0), win::WaitResult::Signaled);
}

TEST_F(NamedObjects, InitialOwnershipOnlyForANewMutex)
{
    win::NamedMutex first;
    ASSERT_TRUE(first.create("rur.form", true));
    EXPECT_FALSE(first.alreadyExisted());

    win::NamedMutex second;
    ASSERT_TRUE(second.create("rur.form", true));
    EXPECT_TRUE(second.alreadyExisted());
    EXPECT_EQ(second.wait(0), win::WaitResult::Timeout) << "the first creator owns it";
    EXPECT_FALSE(second.release()) << "asking for initial ownership of an existing mutex gives none";
    EXPECT_TRUE(first.release());
    EXPECT_EQ(second.wait(0), win::WaitResult::Signaled);
}

TEST_F(NamedObjects, TwoProcessesCountUnderAMutexWithoutLosingIncrements)
{
    win::SharedMemory block;
    win::NamedEvent go;
    ASSERT_TRUE(block.create("counter", sizeof(std::uint32_t)));
    ASSERT_TRUE(go.create("go", win::NamedEvent::Reset::Manual, false));
    std::vector<win::Process> counters;
    for (int i = 0; i < 2; ++i)
        counters.push_back(startChild("count", {"counter", "1000", file("ready" + std::to_string(i))}));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(childrole::waitUntil([&] { return fs::exists(file("ready" + std::to_string(i))); }, childrole::kHangBoundMs));
    ASSERT_TRUE(go.set());
    for (win::Process& counter : counters) {
        ASSERT_TRUE(counter.wait(20000));
        EXPECT_EQ(counter.exitCode(), 0);
    }
    EXPECT_EQ(*static_cast<const std::uint32_t*>(block.data()), 2000u);
}

TEST_F(NamedObjects, SharedMemoryIsZeroFilledNewAndSharedWhileHeld)
{
    constexpr std::size_t kBlock = 1108;
    {
        win::SharedMemory first;
        std::string error;
        ASSERT_TRUE(first.create("wabsync_sharedmemory", kBlock, &error)) << error;
        EXPECT_FALSE(first.alreadyExisted());
        ASSERT_EQ(first.size(), kBlock);
        const auto* bytes = static_cast<const unsigned char*>(first.data());
        EXPECT_TRUE(std::all_of(bytes, bytes + kBlock, [](unsigned char b) { return b == 0; }));
        std::memset(first.data(), 0x5A, kBlock);

        win::SharedMemory second;
        ASSERT_TRUE(second.create("wabsync_sharedmemory", 100));
        EXPECT_TRUE(second.alreadyExisted());
        EXPECT_EQ(second.size(), kBlock) << "an existing block keeps its size";
        EXPECT_EQ(static_cast<const unsigned char*>(second.data())[kBlock - 1], 0x5A);
        static_cast<unsigned char*>(second.data())[0] = 1;
        EXPECT_EQ(bytes[0], 1);

        win::SharedMemory larger;
        EXPECT_FALSE(larger.create("wabsync_sharedmemory", kBlock + 1, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(larger.data(), nullptr);
    }
    win::SharedMemory fresh;
    ASSERT_TRUE(fresh.create("wabsync_sharedmemory", kBlock));
    EXPECT_FALSE(fresh.alreadyExisted());
    const auto* bytes = static_cast<const unsigned char*>(fresh.data());
    EXPECT_TRUE(std::all_of(bytes, bytes + kBlock, [](unsigned char b) { return b == 0; }))
        << "a block made again after its last holder must start empty";
}

TEST_F(NamedObjects, NamesAreCheckedAndKeptApart)
{
    std::string error;
    win::NamedEvent event;
    win::NamedMutex mutex;
    win::SharedMemory block;
    for (const std::string& bad : {std::string(), std::string(300, 'n')}) {
        EXPECT_FALSE(event.create(bad, win::NamedEvent::Reset::Manual, false, &error));
        EXPECT_FALSE(mutex.create(bad, false, &error));
        EXPECT_FALSE(block.create(bad, 16, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(win::namedEventExists(bad));
    }
    EXPECT_FALSE(block.create("zero", 0, &error));

    // Names that a careless encoding would fold together, or turn into paths, stay distinct.
    const std::vector<std::string> names = {"a/b", "a%2Fb", "a_b", "Global\\rur", "../escape", "A/B", "grüße"};
    std::vector<win::NamedEvent> events(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(events[i].create(names[i], win::NamedEvent::Reset::Manual, false, &error)) << names[i] << error;
        EXPECT_FALSE(events[i].alreadyExisted()) << names[i];
    }
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().parent_path(), fs::path(dir_)) << entry.path();

    // Events, mutexes and blocks have separate name spaces.
    ASSERT_TRUE(mutex.create("a/b", false));
    EXPECT_FALSE(mutex.alreadyExisted());
    ASSERT_TRUE(block.create("a/b", 8));
    EXPECT_FALSE(block.alreadyExisted());
}

}  // namespace
