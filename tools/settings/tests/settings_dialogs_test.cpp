// The settings dialogs of the tools driven offscreen on the shipped UI texts: what OK, Cancel
// and the special buttons store, the refusals, and for each dialog in German and English that
// every one-line caption fits, with a picture written to build/screenshots/ (or the folder
// RUR_SCREENSHOT_DIR names) for a person to look at.
#include "tools/settings/copy_clipboard_settings.h"
#include "tools/settings/external_tools_settings.h"
#include "tools/settings/rename_db_field.h"
#include "tools/settings/report_config_file.h"

#include "base/testsupport/services_stand_in.h"
#include "base/testsupport/temp_dir.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

std::string screenshotFolder()
{
    // A variable that is set but empty counts as not set. The slash is added because callers
    // append the file name directly: "/tmp/shots" becomes "/tmp/shots/".
    if (const char* folder = std::getenv("RUR_SCREENSHOT_DIR"); folder && *folder)
        return std::string(folder) + "/";
    return std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
}

// One-line captions that do not fit their control, by control name.
std::vector<std::string> cutCaptions(WForm& form, const std::vector<std::string>& multiLine)
{
    // Lets Qt deal with pending events first, so that the widths measured below are those of the
    // dialog as shown.
    QCoreApplication::processEvents();
    std::vector<std::string> cut;
    for (WControl* control : form.GetControls()) {
        if (std::find(multiLine.begin(), multiLine.end(), control->GetName()) != multiLine.end())
            continue;
        const QWidget* widget = control->GetWidget();
        QString text;
        int room = widget->width();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // The ampersand only marks the shortcut key and takes no room: "&Abbrechen" is
            // measured as "Abbrechen".
            text = button->text().remove('&');
            // A push button 100 pixels wide leaves 92 for its text; a check box or radio button of
            // that width leaves 80.
            room -= button->inherits("QPushButton") ? 8 : 20;  // the frame, or the box or circle
        } else {
            // Text boxes, lists and other controls without a fixed caption are not measured.
            continue;
        }
        // Measured in the widget's own font. A text exactly as wide as the room still fits.
        if (QFontMetrics(widget->font()).horizontalAdvance(text) > room)
            cut.push_back(control->GetName() + ": " + text.toStdString());
    }
    // A wrapped label must have the height its text needs.
    for (const std::string& name : multiLine) {
        // A name that is not found, or that belongs to something other than a label, is passed
        // over without a report. After renaming a control its entry in the multi-line list must be
        // changed too.
        const WControl* control = form.FindControl(name);
        const auto* label = control ? qobject_cast<const QLabel*>(control->GetWidget()) : nullptr;
        if (label && label->heightForWidth(label->width()) > label->height())
            cut.push_back(name + ": too low for its text");
    }
    return cut;
}

void save(WForm& form, const std::string& name)
{
    std::filesystem::create_directories(screenshotFolder());
    // An expectation and not an assertion: a picture that cannot be written fails the test but
    // lets the script go on, so the dialog is still closed.
    EXPECT_TRUE(form.GetWidget()->grab().save(QString::fromStdString(screenshotFolder() + name), "PNG")) << name;
}

// The stand-in in the interface language of the test.
class LanguageServices : public admintest::ServicesStandIn {
public:
    using ServicesStandIn::ServicesStandIn;
    // RunRenameDbField takes the language of its field table from here, so this must agree with
    // the language of the loaded UI texts. SetUp sets both from the test parameter.
    int GetPrimaryLanguage() const override { return language; }
    int language = 9;
};

// The test parameter is the language number. Each test gets a fresh fixture, so registry values
// and files are prepared by the test that needs them.
class SettingsDialogs : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Done before the other steps, so that what they look up in the system folders is already
        // redirected to the temporary folder.
        testsupport::useSystemFolders(dir_);
        // Qt needs its application object before the first widget is created.
        EnsureGuiApplication();
        TestDriver::Reset();
        messages_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        // Assertions are used here because without the texts the comparisons in the tests would
        // mean nothing.
        ASSERT_TRUE(messages_.Connect());
        texts_.SetTransaction(&messages_);
        texts_.UpdateMessages(GetParam());
        ASSERT_TRUE(texts_.IsLoaded());
        // The lookup holds a pointer to this fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        SetUiTextLookup([this](const std::string& tag) { return texts_.GetMessage(tag); });
        services_.programDirectory = dir_.sub("program");
        services_.language = GetParam();
        // The key must exist before the tests write start values into it, as with
        // FileAttachSizeError.
        ASSERT_EQ(product().create(), win::RegStatus::Ok);
    }
    void TearDown() override
    {
        SetUiTextLookup({});
        TestDriver::Reset();
    }
    win::RegistryKey product() const { return win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey()); }
    std::string language() const { return GetParam() == apptext::DBMessage::kGerman ? "de" : "en"; }
    // The texts of the boxes since the last TestDriver::Reset, in the order they appeared.
    // Comparing the whole list also catches a message too many.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Declared first and so destroyed last: the members below are gone before the folder is. The
    // order also matters for texts_, which is given a pointer to messages_.
    testsupport::TempDir dir_;
    WTransaction messages_;
    apptext::DBMessage texts_;
    WTransaction transaction_;
    // Built from transaction_, which therefore has to be declared above it.
    LanguageServices services_{transaction_};
};

TEST_P(SettingsDialogs, TelephonySettingsStoreForTheAdministratorOnly)
{
    const std::string program = dir_.sub("program") + "dialler";
    // An empty file is enough, because the dialog only checks that the program exists; it is not
    // started here.
    testsupport::writeFile(program, "");
    std::vector<std::string> cut;
    bool stayedOpen = false;
    // The cast holds because the next dialog to open is the one RunTelephonySettings creates. The
    // captures by reference stay valid, as the script ends before that call returns.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& settings = *static_cast<ExternalToolsSettings*>(dialog);
        cut = cutCaptions(settings, {"lbl_information"});
        save(settings, "externaltoolssettings_" + language() + ".png");
        // An unpaired quote in the program keeps the dialog open.
        TestDriver::SetText(settings.tb_applicationname, "\"" + program);
        TestDriver::SetText(settings.tb_applicationparameters, "-n %field%");
        TestDriver::QueueMessageBoxAnswer(IDYES);  // the file "\"..." does not exist: keep it
        TestDriver::Click(settings.btn_ok);
        // Noted inside the script, since the dialog no longer exists when the checks run.
        stayedOpen = settings.IsRunning();
        TestDriver::SetText(settings.tb_applicationname, program);
        TestDriver::Click(settings.btn_ok);
    });
    RunTelephonySettings(nullptr, services_);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    EXPECT_TRUE(stayedOpen);
    // The question about the missing file comes before the quote refusal, which confirms the order
    // of checks in btn_ok_Click. The second click adds no box, as the program exists and the
    // parameters contain a placeholder.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{GetUiText("exttools_noappfile"), GetUiText("exttools_apppar")}));
    EXPECT_EQ(product().text("ExtTools_TAPI_Application"), program);
    // The placeholder was typed without quotes; saving put them around it.
    EXPECT_EQ(product().text("ExtTools_TAPI_Parameters"), "-n \"%field%\"");

    // Someone else's Remove Settings is refused with a message; the administrator's deletes both.
    services_.userId = 0;
    // Clears the boxes of the first part, so that the next comparison sees the refusal alone.
    TestDriver::Reset();
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        TestDriver::Click(static_cast<ExternalToolsSettings*>(dialog)->btn_delete);
    });
    RunTelephonySettings(nullptr, services_);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("exttools_needadmin")});
    // The refused removal must leave the stored program as it was.
    EXPECT_EQ(product().text("ExtTools_TAPI_Application"), program);
    services_.userId = 1;
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        TestDriver::Click(static_cast<ExternalToolsSettings*>(dialog)->btn_delete);
    });
    RunTelephonySettings(nullptr, services_);
    // A deleted value reads as no value at all, which is different from an empty text.
    EXPECT_FALSE(product().text("ExtTools_TAPI_Application"));
    EXPECT_FALSE(product().text("ExtTools_TAPI_Parameters"));
}

TEST_P(SettingsDialogs, ADiallerThatCannotStartIsReported)
{
    EXPECT_FALSE(DialNumber(nullptr, services_, "089 1"));  // nothing configured: only a log line
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
    // A path inside the temporary folder that is never created, so the branch for a missing
    // program is taken.
    const std::string missing = dir_.path() + "no dialler";
    product().setText("ExtTools_TAPI_Application", missing);
    product().setText("ExtTools_TAPI_Parameters", "\"%field%\"");
    EXPECT_FALSE(DialNumber(nullptr, services_, "089 1"));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("contact_failstartapp") + " " +
                                                   GetUiText("contact_start_nofile") + " '" + missing + "'"});
}

TEST_P(SettingsDialogs, AttachmentSettingsFollowTheAdminRule)
{
    // Lies between the list's entries 4 (204800) and 5 ("400k"), to show how a size outside the
    // list is displayed.
    product().setText("FileAttachSizeError", "300000");
    std::vector<std::string> cut;
    int shownSize = -1;
    // The start values are the opposite of what is expected, so the test fails if the script does
    // not run.
    bool modeEnabledAfterTick = true;
    std::string modeAfterTick;
    bool stayedOpen = false;
    services_.userId = 0;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& settings = *static_cast<ReportConfigFile*>(dialog);
        cut = cutCaptions(settings, {"lbl_reportconf_info", "lbl_reportconf_maxsize", "lbl_reportconf_larger"});
        save(settings, "reportconfigfile_" + language() + ".png");
        shownSize = settings.cb_reportconf_maxsize->GetSelected();
        TestDriver::Click(settings.ch_reportconf_adminmode);
        modeEnabledAfterTick = settings.cb_reportconf_defaultmode->IsEnabled();
        modeAfterTick = settings.cb_reportconf_defaultmode->GetSelectedValue();
        TestDriver::Click(settings.cb_reportconf_ok);  // not an administrator: refused, stays open
        stayedOpen = settings.IsRunning();
        // The user changes while the dialog is open. The second save succeeds only because the
        // right is checked at each attempt.
        services_.userId = 1;
        // Entry 4 is 200 * 1024 = 204800 bytes, the number expected in the registry below.
        TestDriver::PickComboEntry(settings.cb_reportconf_maxsize, 4);
        TestDriver::Click(settings.cb_reportconf_ok);
    });
    RunReportConfigFile(nullptr, services_);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    EXPECT_EQ(shownSize, 5);  // 300000 is no size of the list: "400k"
    EXPECT_FALSE(modeEnabledAfterTick);
    EXPECT_EQ(modeAfterTick, "2");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("reportconf_needadmin")});
    // Link is stored although the script did not pick it: the tick selected it, and the disabled
    // list is still read.
    EXPECT_EQ(product().text("FileAttachDefaultMode"), "2");
    EXPECT_EQ(product().text("FileAttachSizeError"), "204800");
    EXPECT_EQ(product().text("FileAttachAdminMode"), "1");
    // Back at zero, so the create and destroy handlers registered and unregistered the dialog
    // equally often.
    EXPECT_EQ(services_.popups, 0);
}

TEST_P(SettingsDialogs, ClipboardLayoutIsStoredOnlyAfterOk)
{
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // A stored 7 must show up as the street button being checked.
    settings.setText("CopyClipboardDefault", "7");
    std::vector<std::string> cut;
    bool streetShown = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& clipboard = *static_cast<CopyClipboardSettings*>(dialog);
        cut = cutCaptions(clipboard, {"lbl_clipboard_info"});
        save(clipboard, "copyclipboardsettings_" + language() + ".png");
        streetShown = clipboard.rb_clipboard_street->GetChecked();
        // Another layout is chosen before Cancel, so an unchanged 7 proves that the choice was
        // discarded and not merely left alone.
        TestDriver::Click(clipboard.rb_clipboard_fax);
        TestDriver::Click(clipboard.btn_clipboard_cancel);
    });
    EXPECT_EQ(RunClipboardSettings(nullptr, services_), 0);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    EXPECT_TRUE(streetShown);
    EXPECT_EQ(settings.text("CopyClipboardDefault"), "7");

    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto& clipboard = *static_cast<CopyClipboardSettings*>(dialog);
        TestDriver::Click(clipboard.rb_clipboard_pobox);
        TestDriver::Click(clipboard.btn_clipboard_ok);
    });
    // The command returns the number of the chosen layout, and the same number is stored: 2 for
    // the post box, 0 after Cancel.
    EXPECT_EQ(RunClipboardSettings(nullptr, services_), 2);
    EXPECT_EQ(settings.text("CopyClipboardDefault"), "2");
}

TEST_P(SettingsDialogs, RenameDialogRenamesAndSaves)
{
    const bool german = GetParam() == apptext::DBMessage::kGerman;
    const std::string file = services_.programDirectory + "Database/RenameFields.INI";
    // The folder is made beforehand so that saving has a place for the file.
    std::filesystem::create_directories(services_.programDirectory + "Database");
    std::vector<std::string> cut;
    std::string preselected;
    std::vector<std::string> lines;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& rename = *static_cast<RenameDbField*>(dialog);
        // Text in this box shows that preselection ran the selection handler, since no other step
        // has filled it yet.
        preselected = rename.tb_rename_newname->GetText();
        TestDriver::SetText(rename.tb_rename_newname, "Tel 1");  // an old text of the table
        TestDriver::Click(rename.btn_rename_rename);
        TestDriver::SetText(rename.tb_rename_newname, "Zentrale");
        TestDriver::Click(rename.btn_rename_rename);
        // Read before OK, while the list still exists. In German it holds one line, because the
        // refused "Tel 1" added none.
        for (int i = 0; i < rename.lb_rename_renames->GetCount(); ++i)
            lines.push_back(rename.lb_rename_renames->GetItemText(i));
        cut = cutCaptions(rename, {});
        save(rename, "renamedbfield_" + language() + ".png");
        TestDriver::Click(rename.btn_rename_ok);
    });
    // Field 15 is preselected in the German run only. The result is 1 in both, as OK counts a save
    // without any renames as successful.
    EXPECT_EQ(RunRenameDbField(nullptr, services_, german ? 15 : 0), 1);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    if (german) {
        EXPECT_EQ(preselected, "Telefon 1");
        // Sixteen blanks and the nine characters of "Telefon 1" put the caption into a column of
        // 25.
        EXPECT_EQ(lines, std::vector<std::string>{std::string(16, ' ') + "Telefon 1 --> " + GetUiText("rename_renamedto") +
                                                  " --> Zentrale"});
        EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("rename_illchar")});
        EXPECT_NE(testsupport::readFile(file).find("NewText0_3=Zentrale"), std::string::npos);
    } else {
        // Nothing is preselected in English, so nothing was renamed.
        EXPECT_EQ(preselected, "");
        // One message for each of the two clicks on the rename button; the names typed are not
        // even checked without a selected field.
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{GetUiText("rename_noselect"), GetUiText("rename_noselect")}));
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    // Someone else may look but not change.
    services_.userId = 0;
    TestDriver::Reset();
    bool buttonsEnabled = true;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& rename = *static_cast<RenameDbField*>(dialog);
        // Joined with "or", so a single button left enabled is enough to fail the test.
        buttonsEnabled = rename.btn_rename_rename->IsEnabled() || rename.btn_rename_remove->IsEnabled() ||
                         rename.btn_rename_ok->IsEnabled();
        TestDriver::Click(rename.btn_rename_cancel);
    });
    // Nothing was changed, so Cancel closes at once with 0. The box list below confirms that no
    // question about saving appeared.
    EXPECT_EQ(RunRenameDbField(nullptr, services_, 0), 0);
    EXPECT_FALSE(buttonsEnabled);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("rename_needadmin")});
}

// Runs each test twice, once per language. The pictures do not overwrite each other because their
// names end in "de" or "en".
INSTANTIATE_TEST_SUITE_P(Languages, SettingsDialogs,
                         ::testing::Values(apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish));

}  // namespace
