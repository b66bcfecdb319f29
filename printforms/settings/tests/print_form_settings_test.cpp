// The dialog of a record page's default form, offscreen on the shipped UI texts in German and
// English: the preselection by prefix without regard to case, the description and file of the
// selection, OK storing the choice (also into a settings key it makes), Cancel and a refused OK
// without a selection; with a picture of each language written to the tests' pictures folder.
#include "printforms/settings/print_form_choice.h"
#include "printforms/settings/print_form_settings.h"

#include "base/testsupport/services_stand_in.h"
#include "base/testsupport/temp_dir.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <QPlainTextEdit>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Drives the dialog through RunPrintFormSettings with settings and template files of its own.
// SetUp loads the texts of the language under test, makes the settings key and scans three small
// templates. A dialog test queues a script and then calls run(), which opens the modal dialog; the
// script works the controls while it is open and leaves what it saw in local variables, which are
// checked after the dialog has closed. These tests run once per language. The last test needs no
// window and calls the choice functions alone.
class LanguageServices : public admintest::ServicesStandIn {
public:
    using ServicesStandIn::ServicesStandIn;
    int GetPrimaryLanguage() const override { return language; }
    int language = 9;
};

class PrintFormSettingsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        EnsureGuiApplication();
        TestDriver::Reset();
        messages_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        ASSERT_TRUE(messages_.Connect());
        texts_.SetTransaction(&messages_);
        texts_.UpdateMessages(GetParam());
        ASSERT_TRUE(texts_.IsLoaded());
        // The lookup captures this fixture and reads texts_, so TearDown has to clear it before
        // the members are destroyed.
        SetUiTextLookup([this](const std::string& tag) { return texts_.GetMessage(tag); });
        services_.language = GetParam();
        ASSERT_EQ(settings().create(), win::RegStatus::Ok);
        // A deep installation folder, so that the file box must show the end of a long path.
        folder_ = dir_.path() + "opt/office/programs/form printer installation/rur.form";
        const auto write = [this](const std::string& file, const std::string& gui) {
            testsupport::writeFile(folder_ + "/templates/" + file, "[GUI]\r\n" + gui);
        };
        // The files a.ini, b.ini and c.ini become list positions 0, 1 and 2, which the tests pick
        // by number. The name in a.ini begins with the one in b.ini, so the preset "rozavez
        // paketmarke" fits both and takes 0.
        write("a.ini", "FormName=Rozavez Paketmarke XL\r\nDescription=Large parcel label\r\n"
                       "Beschreibung=Große Paketmarke\r\n");
        write("b.ini", "FormName=Rozavez Paketmarke\r\nDescription=Parcel label with sender and recipient\r\n"
                       "Beschreibung=Paketmarke mit Absender und Empfänger\r\n");
        write("c.ini", "FormName=Standard\r\n");
        // Needs the text lookup set above: which line is read as the description, Description or
        // Beschreibung, depends on the UI text of the language.
        ASSERT_EQ(table_.Scan(folder_, GetUiText("contact_pf_parname"), {}),
                  formstart::FormTemplateTable::ScanResult::Scanned);
    }
    void TearDown() override
    {
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    win::RegistryKey settings() const { return win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()); }
    std::string language() const { return GetParam() == apptext::DBMessage::kGerman ? "de" : "en"; }
    bool run() { return RunPrintFormSettings(nullptr, services_, table_, "Address_qorform_DefaultTemplate", "address_pagename"); }

    testsupport::TempDir dir_;
    WTransaction messages_;
    apptext::DBMessage texts_;
    WTransaction transaction_;
    // Declared after transaction_, because it is constructed from it and members are initialized
    // in declaration order.
    LanguageServices services_{transaction_};
    std::string folder_;
    formstart::FormTemplateTable table_;
};

struct Shown {
    // A position the list does not report, as no selection is -1: if the script never ran, the
    // checks on it fail.
    int selected = -2;
    std::string description;
    std::string file;
    bool fileEndVisible = false;
};

Shown shownIn(PrintFormSettings& dialog)
{
    Shown shown;
    shown.selected = dialog.cb_template->GetSelected();
    shown.description = dialog.lbl_description->GetText();
    shown.file = dialog.tb_filename->GetText();
    // The cursor at the end is the trace of ShowEnd; if the widget is not a QPlainTextEdit, the
    // flag stays false and the check for it fails.
    if (const auto* edit = qobject_cast<QPlainTextEdit*>(dialog.tb_filename->GetWidget()))
        shown.fileEndVisible = edit->textCursor().atEnd();
    return shown;
}

TEST_P(PrintFormSettingsTest, ThePresetSelectsByPrefixAndCancelKeepsIt)
{
    settings().setText("Address_qorform_DefaultTemplate", "rozavez paketmarke");
    Shown first, changed;
    std::string page;
    bool readOnly = false;
    // Queued before run(), which does not return until the dialog ends; the captures by reference
    // stay valid because the locals outlive that call.
    TestDriver::QueueDialogScript([&](WDialog* window) {
        auto& dialog = *static_cast<PrintFormSettings*>(window);
        first = shownIn(dialog);
        page = dialog.lbl_page->GetText();
        readOnly = dialog.tb_filename->IsReadOnly();
        formstest::checkPage(dialog, "PrintFormSettings " + language());
        EXPECT_TRUE(dialog.GetWidget()->grab().save(
            QString::fromStdString(formstest::screenshotFolder() + "printformsettings_" + language() + ".png"), "PNG"));
        // Moves to "Standard" from c.ini, so that Cancel has a changed selection to discard.
        TestDriver::PickComboEntry(dialog.cb_template, 2);
        changed = shownIn(dialog);
        TestDriver::Click(dialog.btn_cancel);
    });
    // The script saves the picture during run(), and QPixmap::save does not make folders, so the
    // folder has to exist first.
    std::filesystem::create_directories(formstest::screenshotFolder());
    EXPECT_FALSE(run());
    // The longer name stands first and begins with the preset, letter case aside.
    EXPECT_EQ(first.selected, 0);
    EXPECT_EQ(first.description, GetParam() == apptext::DBMessage::kGerman ? "Große Paketmarke" : "Large parcel label");
    EXPECT_EQ(first.file, folder_ + "/templates/a.ini");
    EXPECT_TRUE(first.fileEndVisible);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(page, GetUiText("address_pagename"));
    // A template without a description in this language shows an empty one.
    EXPECT_EQ(changed.selected, 2);
    EXPECT_EQ(changed.description, "");
    EXPECT_EQ(changed.file, folder_ + "/templates/c.ini");
    EXPECT_EQ(settings().text("Address_qorform_DefaultTemplate"), "rozavez paketmarke");
    // Zero means that the dialog's RegisterPopup was matched by UnregisterPopup when it was
    // destroyed.
    EXPECT_EQ(services_.popups, 0);
}

TEST_P(PrintFormSettingsTest, OkStoresTheChoiceAndNeedsOne)
{
    // No form name begins with "Letter", so the dialog opens with nothing selected although a
    // preset is stored.
    settings().setText("Address_qorform_DefaultTemplate", "Letter");
    Shown first;
    bool stayedOpen = false;
    TestDriver::QueueDialogScript([&](WDialog* window) {
        auto& dialog = *static_cast<PrintFormSettings*>(window);
        first = shownIn(dialog);
        // This first click is refused with a message box and leaves the dialog running; the
        // second, after position 1 is picked, ends it.
        TestDriver::Click(dialog.btn_ok);
        stayedOpen = dialog.IsRunning();
        TestDriver::PickComboEntry(dialog.cb_template, 1);
        TestDriver::Click(dialog.btn_ok);
    });
    EXPECT_TRUE(run());
    EXPECT_EQ(first.selected, -1);
    EXPECT_EQ(first.description, GetUiText("pfsettings_noselect"));
    EXPECT_EQ(first.file, GetUiText("pfsettings_noselect"));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].text, GetUiText("pfsettings_noselection"));
    EXPECT_EQ(settings().text("Address_qorform_DefaultTemplate"), "Rozavez Paketmarke");
}

// A user with settings of his own has no settings key before his first setting: OK makes it.
TEST_P(PrintFormSettingsTest, OkStoresTheChoiceAlsoWithoutASettingsKeySoFar)
{
    ASSERT_EQ(win::regDeleteKey(services_.GetRegistryRoot(), services_.GetSettingsKey()), win::RegStatus::Ok);
    ASSERT_FALSE(settings().exists());
    int selected = -2;
    TestDriver::QueueDialogScript([&](WDialog* window) {
        auto& dialog = *static_cast<PrintFormSettings*>(window);
        selected = dialog.cb_template->GetSelected();
        TestDriver::PickComboEntry(dialog.cb_template, 2);
        TestDriver::Click(dialog.btn_ok);
    });
    EXPECT_TRUE(run());
    // Without the key the preset reads as empty, and an empty preset selects nothing instead of
    // matching each name as a prefix.
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(settings().text("Address_qorform_DefaultTemplate"), "Standard");
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintFormSettingsTest,
                         ::testing::Values(apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish));

TEST(PrintFormChoice, PreselectionAndShownTexts)
{
    const std::vector<std::string> names = {"Paket XL", "Paket", "Brief"};
    // "Paket" takes 0 although position 1 matches exactly. "Briefe" gives -1 because it is one
    // character longer than "Brief": the name must begin with the preset, not the reverse.
    const struct {
        std::string preset;
        int expected;
    } cases[] = {{"Paket", 0}, {"paket x", 0}, {"BRIEF", 2}, {"Briefe", -1}, {"", -1}, {"X", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(formsettings::PreselectedEntry(names, c.preset), c.expected) << c.preset;

    // A table that was never scanned holds no templates, so `gone` takes the not-found path while
    // the null pointer takes the no-selection path; the angle brackets show which tag was asked
    // for.
    const formstart::FormTemplateTable empty;
    const auto text = [](const std::string& tag) { return "<" + tag + ">"; };
    const std::string gone = "Paket";
    const formsettings::ShownTemplate none = formsettings::ShowSelection(empty, nullptr, text, {});
    EXPECT_EQ(none.description, "<pfsettings_noselect>");
    EXPECT_EQ(none.fileName, "<pfsettings_noselect>");
    const formsettings::ShownTemplate missing = formsettings::ShowSelection(empty, &gone, text, {});
    EXPECT_EQ(missing.description, "<pfsettings_nodescription>");
    EXPECT_EQ(missing.fileName, "<pfsettings_nofilename>");
}

}  // namespace
