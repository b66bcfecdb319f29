// Fixture of the settings wizard tests: the UI texts of the built message database, a registry
// of its own, a stand-in of the main window's services, a scripted dial-up service, and a
// helper that runs the wizard with a script pressing its buttons.
#pragma once

#include "base/testsupport/services_stand_in.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "email/archive/ppp_dial_up.h"
#include "email/settings/archive_settings_wizard.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace settingstest {

class WizardServices : public admintest::ServicesStandIn {
public:
    using ServicesStandIn::ServicesStandIn;
    int GetDatabaseVersion() const override { return databaseVersion; }
    bool IsRegistryWritable() const override { return registryWritable; }
    int databaseVersion = 7;
    bool registryWritable = true;
};

// A dial-up service that answers from a script and counts what it was asked.
class ScriptedDialUp : public emailarchive::DialUpBackend {
public:
    bool Available() const override { return true; }
    std::vector<std::string> Entries() override { return entries; }
    bool Dial(const std::string& entry, const std::string& user, const std::string& password, const net::CancelToken*,
              std::string& error) override
    {
        dials.push_back(entry + "|" + user + "|" + password);
        if (!dialError.empty()) {
            error = dialError;
            return false;
        }
        return true;
    }
    bool HangUp(std::string& error) override
    {
        ++hangUps;
        error = hangUpError;
        return hangUpError.empty();
    }
    std::vector<std::string> entries;
    std::string dialError;    // empty: dialling succeeds
    std::string hangUpError;  // empty: hanging up succeeds
    std::vector<std::string> dials;
    int hangUps = 0;
};

class SettingsWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        win::regCloseStores();
        ::setenv("RUR_REGISTRY_DIR", dir_.path().c_str(), 1);
        ::setenv("RUR_PROGRAM_DIR", dir_.sub("program").c_str(), 1);  // the machine hive
        loadTexts(apptext::DBMessage::kEnglish);
    }
    void TearDown() override
    {
        ProcessPendingEvents();
        TestDriver::Reset();
        SetUiTextLookup(nullptr);
        win::regCloseStores();
    }
    void loadTexts(int language)
    {
        if (!messageConnection_.IsConnected()) {
            messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
            messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
            ASSERT_TRUE(messageConnection_.Connect());
        }
        messages_.SetTransaction(&messageConnection_);
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }
    std::string text(const std::string& tag) const { return messages_.GetMessage(tag); }

    // Runs the wizard; the script drives it while it is shown. Returns download now.
    bool run(const std::function<void(EmailArchiveSettingsWizard&)>& script)
    {
        ArchiveSettingsWizardHooks hooks;
        hooks.dialUp = dialUpService;
        hooks.downloadRunning = [this] { return downloadRunning; };
        EmailArchiveSettingsWizard wizard(services, hooks);
        TestDriver::QueueDialogScript([&](WDialog*) {
            ProcessPendingEvents();
            script(wizard);  // a script that ends nothing leaves the wizard as Cancel would
        });
        result = wizard.Create(nullptr);
        return wizard.GetDownloadNow();
    }
    // Presses a button and lets the wizard pass over pages; false when it could not be pressed.
    static bool press(EmailArchiveSettingsWizard& wizard, WWizardButton button)
    {
        const bool pressed = TestDriver::PressWizardButton(&wizard, button);
        ProcessPendingEvents();
        return pressed;
    }
    // The message boxes' texts since the last call.
    std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        const auto all = TestDriver::GetMessageBoxes();
        for (std::size_t i = boxesSeen_; i < all.size(); ++i)
            texts.push_back(all[i].text);
        boxesSeen_ = all.size();
        return texts;
    }

    win::RegistryKey key() const { return win::RegistryKey(services.GetRegistryRoot(), services.GetProductKey()); }
    // Every value of the product key as its type and text (bytes as a length).
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> values;
        for (const std::string& name : key().valueNames()) {
            const win::RegValue value = *key().value(name);
            values[name] = value.type == win::RegType::Binary ? "bytes:" + std::to_string(value.bytes.size()) : value.text;
        }
        return values;
    }

    testsupport::TempDir dir_;
    WTransaction connection_;
    WizardServices services{connection_};
    ScriptedDialUp dialUp;
    emailarchive::DialUpBackend* dialUpService = &dialUp;  // null: the machine's
    std::unique_ptr<emailarchive::DialUpBackend> otherDialUp;  // a test's own service
    bool downloadRunning = false;
    int result = -1;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    std::size_t boxesSeen_ = 0;
};

}  // namespace settingstest
