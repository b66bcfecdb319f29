// EmailDownload as far as imports need it: the mailbox user name and the accepted senders from
// the settings, the two address lists of the mail store, the turn of one decoded mail into a
// stored one, and the import of mail files. The POP3 download itself is added beside it.
#pragma once

#include "email/mime/hpop3.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

class ContactServices;

namespace emailmsg {
struct MsgMessage;
}
namespace emailstore {
class Email;
}

namespace emailarchive {

struct DownloadHooks {
    // UI text of a tag; the tag itself when unset.
    std::function<std::string(const std::string&)> uiText;
    // Shows a message box on the GUI thread and waits for it to close.
    std::function<void(const std::string& caption, const std::string& text)> showMessage;
    // Posts the box to the main window (user event 113) from another thread.
    std::function<void(const std::string& caption, const std::string& text)> postMessage;
};

class EmailDownload {
public:
    // Made on the GUI thread at the main window's first show; fills the address lists.
    EmailDownload(ContactServices& services, DownloadHooks hooks);
    virtual ~EmailDownload() = default;

    std::string GetPOP3Username() const;
    int GetSenderAddressCount() const;
    std::string GetSenderAddress(int index) const;
    // Builds both lists of the mail store from the settings and swaps them in.
    void FillAddressLists();

    // Fills an Email from the decoded mail and saves it; on failure the save-failure box (on
    // the GUI thread shown, on another thread posted).
    bool ProcessMail(const emailmime::HPOP3& mail, std::string& errorText, bool checkSender);
    // Imports each file (".msg" or Internet mail); true when every one was imported.
    bool LoadFromFile(const std::vector<std::string>& paths);
    // The folder the decoders make their private folders in.
    std::string DownloadFolder() const;

private:
    std::string setting(const std::string& name) const;
    std::string text(const std::string& tag) const;
    void log(const std::string& line, int level) const;
    bool importMailFile(const std::string& path);
    bool importMsgFile(const std::string& path);
    bool saveMsgMessage(const emailmsg::MsgMessage& message);
    // The box on the GUI thread; from another thread posted to the main window.
    void showMessage(const std::string& caption, const std::string& message) const;
    void reportSaveFailure(const emailstore::Email& email, const std::string& errorText, const char* where);

    ContactServices& services_;
    DownloadHooks hooks_;
    std::thread::id guiThread_;
};

}  // namespace emailarchive
