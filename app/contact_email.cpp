// The main window's side of the mail archive: the store's link to this window, the download
// control of the first show, the file drop, the ".eml" and ".msg" import commands, the
// attachment folder dialog, the download status window and the archive settings command.
#include "app/contact.h"

#include "app/hdroptarget.h"

#include "base/core/message_event_data.h"
#include "base/debuglog/debug_log.h"
#include "base/debuglog/debug_log_line.h"
#include "base/journal/sql_journal.h"
#include "app/menu_command.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/archive/archive_summary.h"
#include "email/archive/email_download.h"
#include "email/dialogs/email_archive_file_storage.h"
#include "email/settings/archive_settings_wizard.h"
#include "email/status/email_archive_status.h"
#include "email/store/attachment_names.h"
#include "email/store/email.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wevent.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"


#include <cstdio>
#include <utility>

void Contact::setUpMailArchive()
{
    emailstore::EmailEnvironment environment;
    environment.services = this;
    environment.uiText = [](const std::string& tag) { return GetUiText(tag); };
    environment.lookupListChanged = [this](int queryId) { PostUserEvent(this, 118, queryId); };
    environment.openWorkerWriter = [this]() -> std::unique_ptr<emailstore::MailWriter> {
        const auto file = transaction_1.ResolveDatabaseFile();
        if (!file)
            return nullptr;
        return emailstore::MakeWorkerWriter(
            *file, sqlJournal(), syncClientId_, idMarks_, [this](std::string_view text, int level) { WriteDebugLog(text, level); },
            [this](bool mayStart) {
                if (mayStart)
                    StartIdleWatchdog();
                else
                    ResetIdleTimer();
            });
    };
    emailstore::Email::SetMainWindow(std::move(environment));
    dropTarget_ = new HDropTarget(GetProgramDirectory() + "Files/", [this] {
        HMessageBox::Message(this, GetUiText("hdroptarget_caption"), GetUiText("hdroptarget_unsupported"));
    });
    dropTarget_->Register(this);
}

void Contact::releaseDropTarget()
{
    if (dropTarget_)
        dropTarget_->Revoke();
    delete std::exchange(dropTarget_, nullptr);
}

void Contact::startMailArchive()
{
    if (mailArchive_)
        return;
    emailarchive::DownloadHooks hooks;
    hooks.uiText = [](const std::string& tag) { return GetUiText(tag); };
    hooks.showMessage = [this](const std::string& caption, const std::string& text) {
        HMessageBox::Message(this, caption, text);
    };
    hooks.postMessage = [this](const std::string& caption, const std::string& text) {
        WUserData data(std::make_unique<MessageEventData>(MessageEventData{caption, text, 0}));
        PostUserEvent(this, UE_MESSAGEBOX, data);
    };
    hooks.windowCaption = [this] { return GetText(); };
    hooks.downloadComplete = [this] { PostUserEvent(this, UE_EMAILDOWNLOAD_DONE, 0); };
    mailArchive_ = std::make_shared<emailarchive::EmailDownload>(*this, std::move(hooks));
}

void Contact::ImportMailFiles(const std::vector<std::string>& files)
{
    // Each file the shell drops arrives on its own: a refused one is named, the others still go.
    std::vector<std::string> mails;
    std::string refused;
    for (const std::string& file : files) {
        if (emailstore::EndsWithNoCase(file, ".eml") || emailstore::EndsWithNoCase(file, ".msg"))
            mails.push_back(file);
        else
            refused += (refused.empty() ? "" : "\r\n") + file;
    }
    if (!refused.empty())
        HMessageBox::Message(this, GetText(), win::formatMessage(GetUiText("contact_notemlfiles"), {refused}));
    if (mails.empty())
        return;
    if (databaseVersion_ < 7) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("emailarchive_needdbver7"));
        return;
    }
    startMailArchive();
    {
        WaitCursor wait;
        mailArchive_->LoadFromFile(mails);
    }
    // The files of one drop arrive one by one: one summary (with the e-mail page's reload)
    // follows them all.
    if (!archiveReportPosted_)
        archiveReportPosted_ = PostUserEvent(this, UE_EMAILDOWNLOAD_DONE, 0);
}

bool Contact::Contact_DropFiles(WObject*, WEventData* data)
{
    auto* drop = dynamic_cast<WDropFilesEventData*>(data);
    if (!drop)
        return false;
    ImportMailFiles(drop->files);
    // A mail dropped as data was written to a temporary file for this import only.
    for (const std::string& file : drop->files)
        if (dropTarget_ && dropTarget_->TakeTemporary(file))
            std::remove(file.c_str());
    return false;
}

void Contact::runImportMailFiles(bool outlookMessages)
{
    if (databaseVersion_ < 7) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("emailarchive_needdbver7"));
        return;
    }
    const win::RegistryKey settings(registryRoot_, settingsKey_);
    HFileDialog dialog;
    dialog.SetOwner(this);
    const char* pathValue = outlookMessages ? "MSGFilePath" : "EMLFilePath";
    dialog.SetTitle(GetUiText(outlookMessages ? "contact_loadmsg_title" : "contact_loademl_title"));
    dialog.SetFilters({{GetUiText(outlookMessages ? "contact_filter_msg" : "contact_filter_eml"),
                        outlookMessages ? "*.msg" : "*.eml"},
                       {GetUiText("contact_filter_all"), "*.*"}});
    dialog.SetFlags(dialog.GetFlags() | OFN_ALLOWMULTISELECT);
    dialog.SetInitialDirectory(settings.text(pathValue).value_or(std::string()));
    if (!dialog.OpenFile())
        return;
    std::vector<std::string> files;
    for (int i = 0; i < dialog.GetFileNameCount(); ++i)
        files.push_back(dialog.GetFileName(i));
    if (files.empty())
        return;
    const std::string folder = files.front().substr(0, files.front().find_last_of('/') + 1);
    if (win::regCreateKey(registryRoot_, settingsKey_) == win::RegStatus::Ok)
        settings.setText(pathValue, folder);
    startMailArchive();
    {
        WaitCursor wait;
        mailArchive_->LoadFromFile(files);
    }
    reportArchived();
}

// Says what the last import or download archived, found archived already or left in the mailbox,
// naming the addresses whose mails no page shows; an automatic download says something only
// when there is something to act on.
void Contact::reportArchived()
{
    if (!mailArchive_)
        return;
    const emailarchive::ArchiveReport report = mailArchive_->TakeArchiveReport();
    if (report.mails.empty() && report.alreadyArchived == 0 && report.attachmentsLost == 0 && !report.journalRefused &&
        report.refused.empty())
        return;
    std::vector<std::string> unassigned;
    if (auto found = emailarchive::UnassignedAddresses(transaction_1, report.mails))
        unassigned = std::move(*found);
    else
        WriteDebugLog("Contact::reportArchived - the persons of the archived mails could not be read", debuglog::kWarning);
    const std::string text =
        emailarchive::ArchiveSummaryText(report, unassigned, [](const std::string& tag) { return GetUiText(tag); });
    if (text.empty())
        return;
    // A run the journal refused, or with mails it could not archive, tells a failure, with the
    // icon of every other refusal.
    if (report.journalRefused || !report.refused.empty())
        HMessageBox::Error(this, GetUiText("emaildownload_caption"), text);
    else
        HMessageBox::Message(this, GetUiText("emaildownload_caption"), text);
}

void Contact::runAttachmentFolderDialog()
{
    EmailArchiveFileStorage dialog(*this);
    dialog.Create(this);
}

void Contact::runEmailArchiveStatus()
{
    startMailArchive();
    EmailArchiveStatusHooks hooks;
    hooks.runSettings = [this](WForm* owner) { return runEmailArchiveSettings(owner); };
    EmailArchiveStatus window(*this, *mailArchive_, std::move(hooks));
    window.Create(this);
}

void Contact::runEmailArchiveSettingsCommand()
{
    if (!runEmailArchiveSettings(this))
        return;
    startMailArchive();
    mailArchive_->Start(false);
    runEmailArchiveStatus();
}

// The one place the archive settings wizard is run from (the menu command and the status
// window's settings button). Returns whether the user asked for a download at once.
bool Contact::runEmailArchiveSettings(WForm* owner)
{
    ArchiveSettingsWizardHooks hooks;
    hooks.downloadRunning = [this] { return mailArchive_ && mailArchive_->IsRunning(); };
    return RunEmailArchiveSettings(*this, owner ? owner : this, std::move(hooks));
}
