// The surroundings of the follow-up window and birthday list tests: a real address database,
// the journalled stand-in of the main window with a login and a settings key, the UI texts of
// the built message database, a manual clock and a plain host form. The tests run in UTC.
#pragma once

#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"
#include "records/address/tests/address_page_fixture.h"

namespace followuptest {

class Services : public addresstest::StandInServices {
public:
    using StandInServices::StandInServices;
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }
    bool IsRegistryWritable() const override { return registryWritable; }
    bool registryWritable = true;
};

// The surroundings both windows need: a real address database, the stand-in of the main window
// with a login, the UI texts of the built message database, a manual clock and a host form.
class ListWindowTest : public ::testing::Test {
protected:
    explicit ListWindowTest(wintest::ManualClock::WallTime start) : clock_(start) {}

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
        settings().create();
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

    win::RegistryKey settings() const { return win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()); }

    addresstest::TempFolder folder_;
    wintest::ManualClock clock_;
    win::ScopedProgramClock scoped_{clock_};
    std::string database_;
    std::unique_ptr<Services> services_;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WForm host_;
};


}  // namespace followuptest
