// The sync control with the real rur.wabsync over an office database: a user's run mirrors the
// readable persons into the address-book folder and is reported complete with its time stored,
// a delete-all removes them again and is reported, and the end of the control ends the program.
#include "platform/win/named_event.h"
#include "wabsync/control/wab_sync.h"
#include "wabsync/engine/sync_settings.h"
#include "wabsync/engine/tests/wab_fixture.h"
#include "wabsync/protocol/shared_objects.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace {

namespace fs = std::filesystem;

// Bound of a whole run of the program, only against a hang.
constexpr auto kRunBound = std::chrono::seconds(120);

class WabSyncProgramTest : public wabtest::WabFixture {
protected:
    void SetUp() override
    {
        WabFixture::SetUp();
        fs::create_directories(dir_.sub("program") + "logs");
        win::RegistryKey(win::Hive::LocalMachine, wabsync::kProductKey).setText("WabSync_Mode", "1");
        addOffice(3, 2, 1);
        WabSyncSetup setup;
        setup.hive = win::Hive::LocalMachine;
        setup.productKey = wabsync::kProductKey;
        setup.settingsKey = wabsync::kProductKey;
        setup.programDirectory = RUR_PROGRAM_DIR_BUILT;
        setup.loginName = "anna";
        WabSyncHooks hooks;
        hooks.uiText = [](const std::string& tag) { return tag; };
        hooks.postMessage = [this](const std::string&, const std::string& text, unsigned) {
            {
                std::lock_guard lock(mutex_);
                posted_.push_back(text);
            }
            changed_.notify_all();
        };
        sync_ = std::make_unique<WabSync>(std::move(setup), std::move(hooks));
    }
    void TearDown() override
    {
        sync_.reset();
        WabFixture::TearDown();
    }
    // The end report of the next run; empty after the bound.
    std::string waitReport(std::size_t number)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kRunBound, [&] { return posted_.size() >= number; }))
            return {};
        return posted_[number - 1];
    }
    std::size_t cards() const
    {
        if (!fs::exists(folder_))
            return 0;
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder_))
            count += entry.path().extension() == ".vcf";
        return count;
    }

    std::unique_ptr<WabSync> sync_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> posted_;
};

TEST_F(WabSyncProgramTest, ARunAndADeleteAllThroughTheProgram)
{
    EXPECT_EQ(sync_->GetLastSyncTime(), 0.0);
    ASSERT_TRUE(sync_->Start(true, true, false));
    ASSERT_EQ(waitReport(1), "wabsync_synccomplete_ok");
    // Anna reads 3 addresses with 2 persons each; the four status groups come with them.
    EXPECT_EQ(cards(), 6u + 4u);
    EXPECT_GT(sync_->GetLastSyncTime(), 0.0) << "the program stored the time where the control reads it";
    EXPECT_EQ(sync_->GetStatus(), 11);
    EXPECT_TRUE(win::namedEventExists(std::string(wabsync::kRunningEventName))) << "idle until the next start";

    ASSERT_TRUE(sync_->DeleteAll());
    ASSERT_EQ(waitReport(2), "wabsync_syncdelete_ok");
    EXPECT_EQ(cards(), 0u);

    sync_.reset();
    EXPECT_FALSE(win::namedEventExists(std::string(wabsync::kRunningEventName))) << "the program has ended";
}

}  // namespace
