// Test support: a main window Contact constructed in this process on a program directory,
// registry and runtime folder of the test's own, for tests of the services every form uses.
#pragma once

#include "app/contact.h"
#include "app/login.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/registry.h"
#include "search/search_form.h"
#include "tools/settings/core/field_rename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ContactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        useSystemFolders(dir_);
        program_ = dir_.path() + "program/";
        std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "Database", program_ + "Database",
                              std::filesystem::copy_options::recursive);
        // An installation comes with its print templates; without them the start says so.
        std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "PrintTemplates", program_ + "PrintTemplates",
                              std::filesystem::copy_options::recursive);
        // And with the pictures of its buttons and windows.
        std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "images", program_ + "images", std::filesystem::copy_options::recursive);
        writeFile(program_ + "manual.pdf", "%PDF-1.4\n");
        writeFile(program_ + "anleit.pdf", "%PDF-1.4\n");
        layOutProgramFolder();
        EnsureGuiApplication();
        TestDriver::Reset();
        contact_ = std::make_unique<Contact>();
    }

    void TearDown() override
    {
        contact_.reset();
        TestDriver::Reset();
    }

    // Adds to the program folder what a test's installation holds beyond the databases, print
    // templates and manuals, before the main window is made.
    virtual void layOutProgramFolder() {}

    // Gives the user the password, as the administrator would set it.
    void setPassword(int userId, const std::string& password)
    {
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(transaction.Connect());
        WQuery update(&transaction);
        update.SetSQL("update kontaktuser set password = ? where userid = ?");
        update.SetParameter(1, WDataValue(secret::HashPassword(password, 1000)));
        update.SetParameter(2, WDataValue(userId));
        ASSERT_TRUE(update.Execute());
    }

    void setAdministratorPassword(const std::string& password) { setPassword(1, password); }

    // Creates the window with the user logging in at creation.
    void createLoggedInAs(const std::string& userName, int userId)
    {
        setPassword(userId, "nav-pw");
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("DefaultLogonName", userName);
        TestDriver::QueueDialogScript([](WDialog* dialog) {
            auto* login = static_cast<Login*>(dialog);
            TestDriver::SetText(login->tb_login_password, "nav-pw");
            TestDriver::Click(login->btn_login_ok);
        });
        ASSERT_TRUE(contact_->Create());
        ASSERT_TRUE(contact_->IsLoggedIn());
        ASSERT_EQ(contact_->GetUserId(), userId);
    }

    // Creates the window with the administrator logging in at creation.
    void createLoggedIn() { createLoggedInAs("Administrator", 1); }

    // The user switches to the language, gives fields new captions (old caption, new one) as the
    // rename dialog saves them, and the program starts anew with them, logged in and shown.
    void restartWithRenames(int language, const std::vector<std::pair<std::string, std::string>>& captions)
    {
        createLoggedIn();
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(
            contact_.get(), MenuId(language == 7 ? MenuCommand::German : MenuCommand::English)));
        toolsettings::FieldRenames renames(language);
        for (const auto& [caption, newCaption] : captions)
            ASSERT_TRUE(renames.SetNewName(caption, newCaption)) << caption;
        ASSERT_TRUE(renames.Save(program_ + "Database/RenameFields.INI").saved);
        contact_.reset();  // one main window at a time
        contact_ = std::make_unique<Contact>();
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
    }

    // Logs in as the administrator, shows the window and makes the first address of `city` the
    // current record (findFirstOfCity); the search page, or null.
    SearchForm* openFirstOfCity(const std::string& city)
    {
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        return findFirstOfCity(city);
    }

    // Searches the addresses of `city` on the search page of the open window and makes the first
    // of them the current record; the search page, or null.
    SearchForm* findFirstOfCity(const std::string& city)
    {
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        if (!search)
            return nullptr;
        TestDriver::SetText(search->tb_search_city, city);
        if (!TestDriver::Click(search->btn_search_search))
            return nullptr;
        search->MoveFirst();
        return search;
    }

    // Ends the main window (writing the whole log) and returns the log's content.
    std::string logAfterEnd()
    {
        contact_.reset();
        return readFile(program_ + "logs/DEBUG.LOG");
    }

    // The first column of the statement's first row on the program's address database:
    // "<none>" without a row, "<null>" for NULL.
    std::string value(const std::string& sql)
    {
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        EXPECT_TRUE(transaction.Connect());
        WQuery query(&transaction);
        if (!query.Open(sql) || !query.MoveFirst())
            return "<none>";
        return query.IsNull(1) ? "<null>" : query.GetString(1);
    }

    // Runs the statements, separated by ";", on the program's address database.
    void execute(const std::string& statements)
    {
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(transaction.Connect());
        WQuery query(&transaction);
        std::size_t start = 0;
        while (start < statements.size()) {
            const std::size_t end = std::min(statements.find(';', start), statements.size());
            const std::string statement = statements.substr(start, end - start);
            if (statement.find_first_not_of(" \n") != std::string::npos) {
                query.SetSQL(statement);
                ASSERT_TRUE(query.Execute()) << statement;
            }
            start = end + 1;
        }
    }

    TempDir dir_;
    std::string program_;
    std::unique_ptr<Contact> contact_;
};

}  // namespace testsupport
