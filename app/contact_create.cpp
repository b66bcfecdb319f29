// The main window's create step: registry access, language and UI texts, the login, the
// settings key, the font size, the sync client id with the journal counter, the database
// version, the language of menus and pages, and the accelerators F6 to F9.
#include "app/contact.h"

#include "app/application.h"
#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/client_number.h"
#include "base/rights/next_id.h"
#include "base/startup/startup_texts.h"
#include "base/text/field_rename_tables.h"
#include "app/login.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wprogramfont.h"
#include "platform/win/format_message.h"
#include "platform/win/registry_integer.h"
#include "records/address/core/birthday_recalc.h"
#include "records/address/core/default_country.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace {

constexpr int UE_SELECTFORM = 100;
constexpr const char* kProductCaption = "rur.rorov";
constexpr const char* kNoReadAccessText =
    "You do not have access to the rur.rorov registry information.\r\n\nInform your system "
    "administrator. He/She must start rur.rorov with Administrator's privileges. This will "
    "adjust the access rights.\r\n\nrur.rorov will terminate now.";
constexpr const char* kNoWriteAccessText =
    "You do not have write access to the rur.rorov registry information.\r\n\nInform your system "
    "administrator. He/She must start rur.rorov with Administrator's privileges. This will "
    "adjust the access rights.\r\n\nrur.rorov will function but it will not remember any "
    "changes to the settings.";

// The accelerators of the main window: keys without modifiers and their commands.
struct Accelerator {
    int virtualKey;
    int command;
};
constexpr int kKeyF6 = 117;
constexpr Accelerator kAccelerators[] = {
    {kKeyF6, 11000},
    {kKeyF6 + 1, 11001},
    {kKeyF6 + 2, 11002},
    {kKeyF6 + 3, 11003},
};

}  // namespace

bool Contact::Contact_Create(WObject*, WEventData*)
{
    WriteDebugLog("Contact::Contact_Create", debuglog::kTrace);
    setUpMailArchive();
    // There is no registry-permission helper to start on this system: the access is probed.
    WriteDebugLog("Contact::Contact_Create - security.exe is not used on this system",
                  debuglog::kTrace);
    probeRegistryAccess();
    readLanguage();
    loadTexts();
    if (ApplicationClass* application = ApplicationClass::Get())
        application->SetSplashCaption(GetUiText("splash_caption"));
    AddSplashMessage(GetUiText("contact_languageloaded"));

    // The login's group order depends on the database version, so it is known before.
    AddSplashMessage(GetUiText("contact_checkingdbversion"));
    readDatabaseVersion();
    {
        Login login(*this, loginInfo_, &transaction_1, databaseVersion_,
                    win::RegistryKey(registryRoot_, productKey_),
                    [this](std::string_view text, int level) { WriteDebugLog(text, level); });
        login.Create(this);
        if (login.IsFirstStart())
            PrintWordAdjustVersion();
    }
    PostUserEvent(this, UE_SELECTFORM, PAGE_SEARCH);
    chooseSettingsKey();
    readSyncClientId();
    tellWaitingUpload();
    tellLocalCopyKeptInUse();
    tellTakenBack();

    AddSplashMessage(GetUiText("contact_language_splash"));
    ApplyLanguage(language_);
    AddSplashMessage(GetUiText("contact_inithelp_splash"));
    installAccelerators();
    return false;
}

void Contact::probeRegistryAccess()
{
    AddSplashMessage(startup::kSplashCheckingRegistry);
    win::RegValue probe;
    const win::RegStatus read = win::regQueryValue(registryRoot_, productKey_, "Language", probe);
    if (read == win::RegStatus::AccessDenied || read == win::RegStatus::Failed) {
        WriteDebugLog("Contact::Contact_Create - no read access to the registry: " +
                          win::regLastError(),
                      debuglog::kFatal);
        HMessageBox::Error(this, kProductCaption, kNoReadAccessText);
        endStart();
    }
    registryWritable_ = win::regHiveWritable(registryRoot_);
    if (!registryWritable_) {
        HMessageBox::Error(this, kProductCaption, kNoWriteAccessText);
        return;
    }
    // The set-up makes the product key; a store without it gets it here, as set-up would.
    if (!win::regKeyExists(registryRoot_, productKey_))
        win::regCreateKey(registryRoot_, productKey_);
}

void Contact::readLanguage()
{
    language_ = ProgramLanguage(win::RegistryKey(registryRoot_, productKey_));
}

void Contact::loadTexts()
{
    messages_.RenameFilePath = programDirectory_ + "Database/RenameFields.INI";
    messages_.RenameFilter = apptext::KeepBuiltInRenames;
    messages_.SetLog([this](std::string_view text, int level) { WriteDebugLog(text, level); });
    messages_.SetMessageFunction([](const std::string& caption, const std::string& text) {
        HMessageBox::Message(nullptr, caption, text);
    });
    messages_.SetTransaction(&transaction_message);
    messages_.UpdateMessages(language_.GetPrimaryLanguage());
    // Every lookup of the program goes to this table from now on, from any thread.
    SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
}

void Contact::readDatabaseVersion()
{
    if (!query_checkdb.Open("select NumVal from configinfo where tagname = 'DBVERSION'")) {
        const WDataErrorList& errors = query_checkdb.GetErrors();
        WriteDebugLog("Contact::Contact_Create - cannot read the database version: " +
                          (errors.empty() ? std::string() : errors.front().Message),
                      debuglog::kError);
        return;
    }
    if (!query_checkdb.IsEOF())
        databaseVersion_ = static_cast<int>(query_checkdb.GetLong(1));
    query_checkdb.Close();
}

// A new installation (or a user's new settings key) starts with the shipped default country, so
// new addresses get a country and the post-code lookup works from the first address on.
void Contact::giveShippedDefaultCountry()
{
    WQuery query(&transaction_1);
    const bool exists =
        query.Open("SELECT CCODEID FROM COUNTRYCODE WHERE CCODEID = " + std::to_string(addresscore::kShippedDefaultCountry)) &&
        !query.IsEOF();
    query.Close();
    if (addresscore::SetShippedDefaultCountry(win::RegistryKey(registryRoot_, settingsKey_), exists))
        WriteDebugLog("Contact::Contact_Create - default country of new addresses set to the shipped one", debuglog::kTrace);
}

void Contact::chooseSettingsKey()
{
    settingsKey_ = productKey_;
    const win::RegistryKey product(registryRoot_, productKey_);
    const auto global = product.text("UseGlobalSettings");
    if (global && std::atoi(global->c_str()) == 0 && loginInfo_.IsLoggedIn())
        settingsKey_ = productKey_ + "\\Users\\" + loginInfo_.UserName;
    if (registryWritable_) {
        giveShippedDefaultCountry();
        if (addresscore::SetShippedReminderDays(win::RegistryKey(registryRoot_, settingsKey_)))
            WriteDebugLog("Contact::Contact_Create - birthday reminder days set to the shipped ones", debuglog::kTrace);
    }

    const auto fontSize = win::regIntegerValue(registryRoot_, settingsKey_, "FontSize");
    if (fontSize && *fontSize > 0) {
        fontSize_ = *fontSize;
        pageFontSize_ = fontSize_;
        pageFontKeepsFace_ = false;
        const std::string font = std::to_string(fontSize_) + ".MS Sans Serif";
        for (int i = 0; i < kContactPageCount; ++i) {
            if (WModelessDialog* page = CreatedPageForm(i); page && page->IsCreated())
                page->SetFont(font);
        }
        SetFont(font);
    }
    // Dialogs and message boxes opened from now on show the same font size.
    SetProgramFontSize(fontSize_);
}

void Contact::readSyncClientId()
{
    const auto clientId = apprights::ReadClientNumber(registryRoot_, productKey_);
    if (clientId)
        syncClientId_ = *clientId;
    if (!apprights::IsValidClientNumber(syncClientId_)) {
        // The number stays as it is, so no id of another copy's range is ever drawn with it.
        WriteDebugLog(win::formatMessage("Contact::Contact_Create - sync error: client id %1!d! is invalid, no new "
                                         "records can be created",
                                         {syncClientId_}),
                      debuglog::kError);
        HMessageBox::Error(this, GetText(),
                           win::formatMessage(GetUiText("contact_syncid_invalid"),
                                              {syncClientId_, apprights::kMaxClientNumber}));
    } else if (syncEnabled_.load() && syncClientId_ == 0) {
        // Number 0 is the server's own range: a change journalled with its ids would meet the
        // server's records, so nothing of this run is journalled or uploaded.
        pauseSync();
        WriteDebugLog("Contact::Contact_Create - sync error: client id invalid", debuglog::kError);
        HMessageBox::Error(this, GetText(), GetUiText("contact_syncid_error"));
    }
    if (syncEnabled_.load())
        InitializeTempFileName(journalDirectory_, "SQL");
}

void Contact::installAccelerators()
{
    for (const Accelerator& accelerator : kAccelerators)
        AddAccelerator(accelerator.virtualKey, accelerator.command);
}
