// The e-mail page hosted offscreen over a small real database: an address whose persons hold
// several mail addresses (one with "_"), a look-alike address of another person, mails in all
// three header fields, one of them to two persons of the address, an attachment folder holding
// a file and a subfolder, German texts, and hooks that record what is opened and trashed.
#pragma once

#include "email/email_form.h"
#include "email/store/email.h"
#include "records/address/tests/address_page_fixture.h"

#include "platform/forms/wgrid.h"
#include "platform/forms/wmessagebox.h"

#include <filesystem>
#include <fstream>

namespace emailtest {

using addresstest::pump;
using addresstest::pumpUntil;

// Builds a fresh page for each test and supplies the helpers that drive and read it. SetUp writes
// the database, folders and registry values first, then creates host_ and page_, and ends with
// address 100 selected. selectAddress and showRow run the event loop until the page has settled,
// so a test can read the controls right after them; a test that calls GotSelected itself has to do
// its own waiting. The hooks and the text lookup capture this object, so they must not be called
// once it is gone.
class EmailPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        database_ = folder_.programDirectory() + "Database/qortarvo_database.DB";
        addresstest::createAddressDatabase(database_);
        std::filesystem::create_directories(folder_.programDirectory() + "Sync");
        services_ = std::make_unique<addresstest::StandInServices>(folder_.programDirectory(), database_);
        win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).create();
        attachments_ = folder_.programDirectory() + "attachments/";
        exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 1, 1, 'Holzbau Fink'), "
             "(101, 1, 1, 'Nachbar AG');"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME, EMAIL, FREEFIELD1) VALUES "
             "(200, 100, 1, 'Martin', 'Fink', 'martin@fink.de, m_f@fink.de;chef@fink.de', 'a@fink.de;b@fink.de'), "
             "(201, 100, 0, 'Anna', 'Berger', 'anna@fink.de', ''), "
             "(300, 101, 1, 'Max', 'Muster', 'mxf@fink.de', '');"
             "INSERT INTO EmailHeaderField VALUES (1, 'FROM'), (2, 'TO'), (3, 'CC');"
             "INSERT INTO EmailAdr VALUES (10, 'martin@fink.de'), (11, 'm_f@fink.de'), (12, 'mxf@fink.de'), "
             "(13, 'anna@fink.de'), (14, 'chef@fink.de'), (15, 'fremd@x.de');"
             "INSERT INTO email (emailid, createdate, text_ascii, subject) VALUES "
             "(1, '2024-01-05 10:00:00', 'Erste', 'Angebot'), (2, '2024-03-01 08:30:00', 'Hallo Anna', '<b>Bestellung</b>'), "
             "(3, '2024-02-10 12:00:00', 'Kopie', 'Rechnung'), (4, '2024-04-01 09:00:00', 'fremd', 'Nachbar');"
             "INSERT INTO EmailAdrRel VALUES (1, 15, 1), (1, 10, 2), (2, 10, 1), (2, 13, 2), (2, 11, 2), "
             "(3, 15, 1), (3, 14, 3), (4, 12, 1), (4, 15, 2);");
        // The folder is named after the id of mail 2. Creating 2/sub makes both levels, and it has
        // to come first because an ofstream creates no directories.
        std::filesystem::create_directories(attachments_ + "2/sub");
        std::ofstream(attachments_ + "2/offer.txt") << "offer bytes";
        const win::RegistryKey product(win::Hive::CurrentUser, services_->GetProductKey());
        product.setText("EmailArchive_SaveAttachments", "1");
        product.setText("EmailArchive_AttachmentPath", attachments_);
        loadTexts(7);
        host_.SetFormResource({"Kontakt", {0, 0, 524, 290}, "8.MS Sans Serif", false, true});
        host_.Create();
        page_ = std::make_unique<EmailForm>(*services_);
        EmailPageHooks hooks;
        hooks.openFile = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        // Really deletes the path, so a test can check the disk as well as the list. With the
        // error_code overload a failure becomes the result false instead of an exception, and a
        // path that does not exist counts as success.
        hooks.moveToTrash = [this](const std::string& path) {
            trashed.push_back(path);
            std::error_code error;
            std::filesystem::remove_all(path, error);
            return !error;
        };
        page_->SetHooks(hooks);
        ASSERT_TRUE(page_->Create(&host_));
        page_->SetRect(host_.GetClientRect());
        page_->UpdateGrid(7);
        selectAddress(100);
    }

    void TearDown() override
    {
        // The page goes before the host it was created in. The lookup is emptied because its
        // lambda captures this fixture, which ends with the test.
        page_.reset();
        host_.Destroy();
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    void selectAddress(int addressId)
    {
        services_->SetAddressId(addressId);
        services_->SetOwner(1, 1);
        page_->GotSelected();
        ASSERT_TRUE(pumpUntil([this] { return !page_->IsLoading() && grid()->GetRowCount() >= 0; }));
        // Lets the count label catch up with the rows, for example to CountText(3) for address
        // 100. The result is dropped on purpose of the flow: a label that stays behind does not
        // fail the test here.
        pumpUntil([this] { return text("lbl_email_emailcount") == EmailForm::CountText(static_cast<std::size_t>(grid()->GetRowCount())); }, 3000);
        ASSERT_TRUE(pumpUntil([this] { return !page_->IsResolving(); }));
        pump();
    }

    // Makes the row current and waits until its mail is shown with its entries resolved.
    void showRow(int row)
    {
        grid()->SetCurrentRow(row);
        ASSERT_TRUE(pumpUntil([this] { return !page_->IsResolving(); }));
        pump();
    }

    // May be called again for another language: an open connection is kept, and the lookup asks
    // messages_ at each call, so it gives the new texts after UpdateMessages.
    void loadTexts(int language)
    {
        messages_.SetTransaction(&messageConnection_);
        messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        if (!messageConnection_.IsConnected())
            messageConnection_.Connect();
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }

    // A failed ASSERT leaves just this helper, not the calling test, so the message carries the
    // SQL to show which script went wrong.
    void exec(const std::string& sql)
    {
        const std::string error = addresstest::runScript(services_->transaction(), sql);
        ASSERT_TRUE(error.empty()) << error << "\n" << sql;
    }

    std::string db(const std::string& sql) { return addresstest::value(services_->transaction(), sql); }
    // The cast gives null when the control is missing or of another type, and the callers use the
    // pointer unchecked.
    WGrid* grid() { return dynamic_cast<WGrid*>(page_->FindControl("grid_email")); }
    WListBox* list(const char* name) { return dynamic_cast<WListBox*>(page_->FindControl(name)); }
    std::string text(const char* name) { return page_->FindControl(name)->GetText(); }
    std::vector<std::string> items(const char* name)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list(name)->GetCount(); ++i)
            texts.push_back(list(name)->GetItemText(i));
        return texts;
    }

    // Members are destroyed in reverse order, so the folder outlives the services that work on the
    // database inside it.
    addresstest::TempFolder folder_;
    std::string database_, attachments_;
    std::unique_ptr<addresstest::StandInServices> services_;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WForm host_;
    std::unique_ptr<EmailForm> page_;
    std::vector<std::string> opened, trashed;
};

}  // namespace emailtest
