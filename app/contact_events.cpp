// The main window's events after its creation: the first show, the size guard, the user
// messages through which threads and pages reach the window, the idle restart, and the close
// sequence that leads to the destructor's journal upload.
#include "app/contact.h"

#include "app/application.h"
#include "app/close_signals.h"
#include "base/core/contact_page.h"
#include "base/core/message_event_data.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/archive/email_download.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/weventlevel.h"
#include "platform/forms/wmousehold.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"

#include <thread>

namespace {

constexpr int UE_SELECTFORM = 100;
constexpr int UE_RESIZED = 101;
constexpr int UE_CLOSE_SPLASH = 112;
constexpr int UE_RESUBMITQUERY = 118;

// Re-posts of an idle restart that popups kept from happening, per run.
constexpr int kMaxIdleRestartAttempts = 25;

constexpr unsigned MB_TASKMODAL_FLAG = 0x2000;

}  // namespace

bool Contact::Contact_Show(WObject*, WEventData*)
{
    if (!firstShow_) {
        firstShow_ = true;
        const WRect rect = GetRect();
        minimumWidth_ = rect.width;
        minimumHeight_ = rect.height;
        RestoreWindowSize();
    }
    startBackgroundThreads();
    if (syncEnabled_.load() && !noSync_) {
        for (WMenu* menu : {GetGermanMenu(), GetEnglishMenu()}) {
            if (WMenuItem* item = menu ? menu->FindItem(MenuId(MenuCommand::Synchronize)) : nullptr)
                item->Enable(true);
        }
    }
    startWabSync();
    startMailArchive();
    BringToForeground();
    PostUserEvent(this, UE_CLOSE_SPLASH, 0);
    return false;
}

bool Contact::Contact_Size(WObject*, WEventData*)
{
    if (!firstShow_ || IsMinimized())
        return false;
    PostUserEvent(this, UE_RESIZED, 0);
    return false;
}

void Contact::enforceMinimumSize()
{
    WRect rect = GetRect();
    bool corrected = false;
    if (rect.width < minimumWidth_) {
        rect.width = minimumWidth_;
        corrected = true;
    }
    if (rect.height < minimumHeight_) {
        rect.height = minimumHeight_;
        corrected = true;
    }
    if (!corrected)
        return;
    SetRect(rect);
    timer_repaint.Start(1000);
}

void Contact::idleRestart(WUserEventData* data)
{
    restartRequested_ = true;
    const std::vector<WForm*>& popups = GetPopups();
    while (!popups.empty()) {
        const std::size_t before = popups.size();
        popups.back()->PostClose();
        std::this_thread::yield();
        const WorkEventPass pass;
        ProcessPendingEvents();
        if (popups.size() >= before) {
            WriteDebugLog("Contact::ClosePopups - failed to one window, cannot restart", debuglog::kWarning);
            break;
        }
    }
    if (popups.empty()) {
        PostClose();
        return;
    }
    // A popup waiting for input keeps the window open; try again a limited number of times.
    if (idleRestartAttempts_ < kMaxIdleRestartAttempts) {
        ++idleRestartAttempts_;
        PostUserEvent(this, UE_IDLE_RESTART, data ? data->data.GetValue() : 0);
    }
}

bool Contact::Contact_User(WObject*, WEventData* event)
{
    auto* data = dynamic_cast<WUserEventData*>(event);
    if (!data)
        return false;
    switch (data->number) {
    case UE_SELECTFORM:
        if (WTabControl* tabs = GetTabControl()) {
            const int index = static_cast<int>(data->data.GetValue());
            // A record page already shown takes up the current record as a newly selected one does.
            const bool recordPage = index == PAGE_ADDRESS || index == PAGE_PERSON || index == PAGE_REPORT;
            if (recordPage && tabs->GetSelected() == index)
                pageGotSelected(index, "Contact::Contact_User");
            else
                tabs->SetSelected(index);
        }
        break;
    case UE_RESIZED:
        enforceMinimumSize();
        break;
    case UE_BIRTHDATE_REMIND:
        birthdaysReported(data->data.GetValue() != 0);
        break;
    case UE_NEXTACTION_DUE:
        nextActionsReported(data->data.GetValue());
        break;
    case UE_LOOKUPCITY_CHECKED:
        postCodesReported(data->data.GetValue() != 0);
        break;
    case UE_IDLE_RESTART:
        idleRestart(data);
        break;
    case UE_CLOSE_SPLASH:
        if (ApplicationClass* application = ApplicationClass::Get())
            application->CloseSplash();
        break;
    case UE_JOURNALFAILED:
        // A mouse press left the box: the click it begins runs first, and a command of that
        // click tells the refusal in its question. The press alone is told once released.
        // The box is told where the event that left the box was handled: not inside a window a
        // command has opened since, nor in the event pass of a long work (a progress window lets
        // events through while it is made), whose input it would take or lose to. It waits
        // until they are over.
        // A refusal deferred anew meanwhile comes with an event of its own: the one that waited
        // then tells nothing, and is told under the rules of that event.
        if (MouseButtonHeld())
            PostAfterMouseRelease([self = static_cast<WForm*>(this)] { PostUserEvent(self, UE_JOURNALFAILED); });
        else
            RunAtEventLevel(deferredLevel_, [deferral = deferrals_] {
                Contact* contact = GetMainForm();
                if (!contact || contact->deferrals_ != deferral)
                    return;
                if (MouseButtonHeld())
                    PostUserEvent(contact, UE_JOURNALFAILED);
                else
                    contact->tellDeferredJournalFailure();
            });
        break;
    case UE_ENTRYTOLD:
        entryTold_ = false;
        break;
    case UE_MESSAGEBOX:
        // A box of a thread's work: not inside a long work's event pass either, where a progress
        // window being made or open would cover it.
        if (MessageEventData* box = data->data.Get<MessageEventData>())
            RunAtEventLevel(EventLevel(), [told = *box] {
                if (Contact* contact = GetMainForm())
                    HMessageBox::Ask(contact, told.flags | MB_TASKMODAL_FLAG, told.caption, told.text);
            });
        break;
    case UE_RESUBMITQUERY: {
        const int queryId = static_cast<int>(data->data.GetValue());
        for (const int index : {PAGE_ADDRESS, PAGE_SEARCH, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
            if (ContactPage* page = CreatedContactPage(index))
                page->ResubmitQuery(queryId);
        }
        break;
    }
    case UE_EMAILDOWNLOAD_DONE:
        if (WTabControl* tabs = GetTabControl(); tabs && tabs->GetSelected() == PAGE_EMAIL) {
            if (ContactPage* page = GetContactPage(PAGE_EMAIL))
                page->GotSelected();
        }
        archiveReportPosted_ = false;
        reportArchived();
        break;
    default:
        WriteDebugLog("Contact::Contact_User - unknown user event", debuglog::kError);
        break;
    }
    return false;
}

bool Contact::Contact_QueryClose(WObject*, WEventData* event)
{
    auto* data = dynamic_cast<WQueryCloseEventData*>(event);
    // A close the user keeps from happening is no restart either (File > Synchronize, the idle
    // restart): a later close ends the program.
    const auto stayOpen = [this, data] {
        restartRequested_ = false;
        if (data)
            data->cancel = true;
        return true;
    };
    // A mirror run the user started asks before anything else (unless a signal closes the
    // window: then nobody is there to answer).
    if (!CloseSignalReceived() && wabSyncKeepsWindowOpen())
        return stayOpen();
    // Every way the window ends stores the edit still pending, as File > Exit does; an edit that
    // cannot be stored asks before it is dropped (by a signal: it goes into the log).
    if (!MayLeaveRecord())
        return stayOpen();
    // A close by signal (logout, service manager) has nobody to answer the question.
    if (CheckUserRight(apprights::RIGHT_ADMIN) || restartRequested_ || CloseSignalReceived())
        return false;
    const int answer = HMessageBox::Ask(this, MB_YESNOCANCEL | MB_ICONQUESTION, GetText(),
                                        GetUiText("contact_queryclose"));
    if (answer == IDYES)
        return false;
    if (data)
        data->cancel = true;
    return true;
}

bool Contact::Contact_Close(WObject*, WEventData*)
{
    closing_ = true;
    stopWabSync();
    // The download is only asked to stop here; its owner waits for it at the release.
    if (mailArchive_)
        mailArchive_->SetAbort();
    SaveWindowSize();
    stopBackgroundThreads();
    WriteDebugLog("Contact::Contact_Close", debuglog::kTrace);
    return false;
}

bool Contact::Contact_Destroy(WObject*, WEventData*)
{
    closing_ = true;
    WriteDebugLog("Contact::Contact_Destroy", debuglog::kTrace);
    return false;
}
