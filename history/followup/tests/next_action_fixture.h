// Fixture of the follow-up window tests: a real address database with one address and its
// default person, the journalled stand-in of the main window with a login, the UI texts of the
// built message database, a manual clock at 31 January 2024 and a runner that drives the modal
// window from a script.
#pragma once

#include "history/followup/next_action.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"
#include "history/followup/tests/window_picture.h"
#include "records/address/tests/address_page_fixture.h"

namespace followuptest {

// 2024-01-31 09:00 UTC; the tests run in UTC.
inline const wintest::ManualClock::WallTime kMorning{std::chrono::seconds(1706691600)};

class Services : public addresstest::StandInServices {
public:
    using StandInServices::StandInServices;
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }
    bool IsRegistryWritable() const override { return registryWritable; }
    bool registryWritable = true;
};

class NextActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        EnsureGuiApplication();
        TestDriver::Reset();
        database_ = folder_.programDirectory() + "Database/qortarvo_database.DB";
        addresstest::createAddressDatabase(database_);
        std::filesystem::create_directories(folder_.programDirectory() + "Sync");
        services_ = std::make_unique<Services>(folder_.programDirectory(), database_);
        win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).create();
        exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 1, 1, 'Holzbau Fink GmbH');"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME) "
             "VALUES (200, 100, 1, 'Martin', 'Fink');");
        loadTexts(7);
        host_.SetFormResource({"Kontakt", {0, 0, 300, 200}, "8.MS Sans Serif", false, true});
        host_.Create();
    }

    void TearDown() override
    {
        host_.Destroy();
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    void loadTexts(int language)
    {
        services_->language = language;
        messages_.SetTransaction(&messageConnection_);
        messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        if (!messageConnection_.IsConnected())
            messageConnection_.Connect();
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }

    void exec(const std::string& sql)
    {
        const std::string error = addresstest::runScript(services_->transaction(), sql);
        ASSERT_TRUE(error.empty()) << error << "\n" << sql;
    }

    std::string db(const std::string& sql) { return addresstest::value(services_->transaction(), sql); }

    // Runs the window; `script` runs once it is shown and the posted events have been handled.
    void run(NextAction& window, std::function<void(NextAction&)> script)
    {
        bool ran = false;
        TestDriver::QueueDialogScript([&](WDialog*) {
            TestDriver::ContinueDialogScript([&](WDialog* dialog) {
                auto* open = static_cast<NextAction*>(dialog);
                addresstest::pump();
                script(*open);
                ran = true;
                open->EndDialog(0);
            });
        });
        window.Create(&host_);
        EXPECT_TRUE(ran);
    }

    // The window in the given font size, checked and saved as a picture.
    void screenshot(NextAction& window, const std::string& file, int pointSize)
    {
        if (pointSize != 8) {
            ASSERT_TRUE(window.SetFont(std::to_string(pointSize) + ".MS Sans Serif"));
        }
        addresstest::pump();
        ExpectWholeAndSave(window, file);
    }

    addresstest::TempFolder folder_;
    wintest::ManualClock clock_{kMorning};
    win::ScopedProgramClock scoped_{clock_};
    std::string database_;
    std::unique_ptr<Services> services_;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WForm host_;
};

}  // namespace followuptest
