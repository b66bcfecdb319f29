// Mail-file import and the turn of a decoded mail into a stored one.
#include "email/archive/email_download.h"

#include "base/core/contact_services.h"
#include "email/mime/download_folder.h"
#include "email/store/attachment_names.h"
#include "email/store/email.h"
#include "email/store/email_address.h"
#include "email/store/log_text.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"

#include <cstdlib>

namespace emailarchive {

using emailstore::LogSafe;

EmailDownload::EmailDownload(ContactServices& services, DownloadHooks hooks)
    : services_(services), hooks_(std::move(hooks)), guiThread_(std::this_thread::get_id())
{
    emailmime::RemoveStaleFolders(DownloadFolder());
    FillAddressLists();
    if (GetDownloadAutomatic())
        Start(true);
}

std::string EmailDownload::setting(const std::string& name) const
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    return key.text(name).value_or(std::string());
}

std::string EmailDownload::text(const std::string& tag) const { return hooks_.uiText ? hooks_.uiText(tag) : tag; }

void EmailDownload::log(const std::string& line, int level) const { services_.WriteDebugLog(line, level); }

void EmailDownload::FillAddressLists()
{
    std::vector<std::string> senders;
    const int count = GetSenderAddressCount();
    for (int i = 0; i < count && i < 10000; ++i)
        senders.push_back(GetSenderAddress(i));
    emailstore::Email::SetAddressLists({GetPOP3Username()}, std::move(senders));
}

std::string EmailDownload::DownloadFolder() const { return services_.GetProgramDirectory() + "download"; }

bool EmailDownload::ProcessMail(const emailmime::HPOP3& mail, std::string& errorText, bool checkSender)
{
    errorText.clear();
    emailstore::Email email;
    for (const std::string& value : {mail.GetReplyAddress(), mail.GetFrom(), mail.GetResentReplyTo(), mail.GetResentFrom()})
        email.AddFrom(value);
    email.AddCC(mail.GetCC());
    email.AddCC(mail.GetResentCC());
    email.AddTo(mail.GetTo());
    email.AddTo(mail.GetResentTo());
    // Only the mail's own sender headers can make it pass the sender check.
    for (const std::string& value : {mail.GetFrom(), mail.GetSender(), mail.Message().GetHeaderItem("Resent-From")})
        email.AddSenderHeader(value);
    email.SetSubject(mail.GetSubject());
    email.SetTextAscii(mail.GetTextAscii(true));
    email.SetTextHtml(mail.GetTextHtml());
    if (!email.SetDate(mail.GetResentDate()))
        email.SetDate(mail.GetDate());
    email.SetMessageID(mail.GetMessageID());
    for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
        emailstore::HEmailAttachmentFile file;
        if (file.LoadFromFile(mail.GetAttachmentFileName(i), true, [this](std::string_view t, int l) { log(std::string(t), l); }))
            email.AddAttachment(file);
    }
    if (email.Save(errorText, checkSender))
        return true;
    const std::string caption = text("emaildownload_caption");
    const std::string message = win::formatMessage(text("emaildownload_showerrors"),
                                                   {email.GetFrom(), email.GetTo(), email.GetSubject(), errorText});
    if (std::this_thread::get_id() == guiThread_) {
        if (hooks_.showMessage)
            hooks_.showMessage(caption, message);
    } else if (hooks_.postMessage) {
        hooks_.postMessage(caption, message);
    }
    log("EmailDownload::ProcessMail - failed to save mail, ErrorMsg: " + LogSafe(errorText, emailstore::kTraceLength), 4);
    return false;
}

bool EmailDownload::importMailFile(const std::string& path)
{
    emailmime::HPOP3 mail([this](std::string_view t, int l) { log(std::string(t), l); });
    mail.SetUserName(GetPOP3Username());
    mail.SetDownloadPath(DownloadFolder());
    log("EmailDownload::LoadFromFile - FileName = " + LogSafe(path), 4);
    if (!mail.LoadFromFile(path))
        return false;
    std::string error;
    return ProcessMail(mail, error, false);
}

bool EmailDownload::LoadFromFile(const std::vector<std::string>& paths)
{
    bool all = true;
    for (const std::string& path : paths) {
        bool imported = false;
        if (emailstore::EndsWithNoCase(path, ".msg")) {
            log("EmailDownload::LoadFromFile - failed to import file: " + LogSafe(path) +
                    " (Outlook message files are not available in this program yet)", 2);
        } else {
            imported = importMailFile(path);
        }
        all = all && imported;
    }
    return all;
}

}  // namespace emailarchive
