// The follow-up watcher's thread and the caption of the follow-up button.
#include "records/address/core/next_action_watch.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/date_display.h"
#include "platform/win/format_message.h"

#include <mutex>

namespace addresscore {

// Watches the follow-ups of the address shown and composes the button's caption. The page's thread
// puts the address and texts into the shared State under its lock and wakes the worker, which
// copies them, runs the query and reports a button description. The watch keeps its own copy of
// the texts, so they can be set before Start and carry over to a later run.
std::string NextActionCaption(const std::string& captionTemplate, const std::string& forText,
                              const std::string& date, const std::string& userName,
                              const std::string& groupName) {
    // With the for text "for", user "Ann" and group "Sales", " for Ann for Sales" follows the
    // filled template.
    std::string caption = win::formatMessage(captionTemplate, {date});
    if (!userName.empty())
        caption += " " + forText + " " + userName;
    if (!groupName.empty())
        caption += " " + forText + " " + groupName;
    return caption;
}

struct NextActionWatch::State {
    DatabaseLocation location;
    ResultFunction onResult;
    std::shared_ptr<WorkerSignals> signals;
    WTransaction transaction;

    std::mutex lock;  // guards the fields below
    std::int64_t addressId = 0;
    std::string captionTemplate;
    std::string forText;
    int language = 0;

    void run();
};

void NextActionWatch::State::run() {
    signals->Log("AddressForm::GetNextActionThread - thread started", 4);
    location.ApplyTo(transaction);
    transaction.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!transaction.Connect()) {
        signals->Log("AddressForm::GetNextActionThread - connect for transaction failed", 1);
        return;
    }
    WQuery query(&transaction);
    // The SQL is set once; a wake-up with an address binds its id, opens the query and closes it
    // again before the next round.
    query.SetSQL(kNextActionSql);
    while (signals->WaitForWork()) {
        NextActionButton button;
        std::string captionTemplate, forText;
        int shownLanguage = 0;
        {
            // The fields are copied so that the lock is free during the query and the callback;
            // otherwise Wake and SetTexts would wait for the database.
            std::lock_guard guard(lock);
            button.addressId = addressId;
            captionTemplate = this->captionTemplate;
            forText = this->forText;
            shownLanguage = language;
        }
        // Address 0 skips the query and reports the default button, which is hidden.
        if (button.addressId != 0) {
            query.SetParameter(1, button.addressId);
            if (!query.Open()) {
                if (!signals->StopRequested())
                    signals->Log("AddressForm::GetNextActionThread - query->Open() failed", 1);
                // A failed open ends the loop and with it the thread; this wake-up gets no report.
                break;
            }
            // The query sorts by action date, so the first row is the earliest open follow-up;
            // later rows are not read.
            if (query.MoveFirst()) {
                button.visible = true;
                button.caption = NextActionCaption(captionTemplate, forText,
                                                   win::displayDate(query.GetString(1), shownLanguage),
                                                   query.GetString(3), query.GetString(4));
                button.firstActionId = query.GetLong(2);
            }
            query.Close();
        }
        // The report carries the address it was made for, since another may have been requested
        // during the query.
        signals->Report([&] { onResult(button); });
    }
    transaction.Disconnect();
    signals->Log("AddressForm::GetNextActionThread - thread ended", 4);
}

NextActionWatch::NextActionWatch(DatabaseLocation addressDatabase, ResultFunction onResult, LogFunction log)
    : location_(std::move(addressDatabase)), onResult_(std::move(onResult)), log_(std::move(log)) {}

NextActionWatch::~NextActionWatch() { Stop(); }

void NextActionWatch::SetTexts(std::string captionTemplate, std::string forText, int primaryLanguage) {
    captionTemplate_ = std::move(captionTemplate);
    forText_ = std::move(forText);
    language_ = primaryLanguage;
    // Without a State the texts wait in the members until Start copies them.
    if (state_) {
        std::lock_guard guard(state_->lock);
        state_->captionTemplate = captionTemplate_;
        state_->forText = forText_;
        state_->language = language_;
    }
}

bool NextActionWatch::Start() {
    // The new State starts with address 0; a follow-up is looked up after Wake passes an address.
    return StartWorkerRun(thread_, state_, log_, [this] {
        auto state = std::make_shared<State>();
        state->location = location_;
        state->onResult = onResult_;
        state->captionTemplate = captionTemplate_;
        state->forText = forText_;
        state->language = language_;
        return state;
    });
}

void NextActionWatch::Wake(std::int64_t addressId) {
    // Before the first Start there is no State, and the address is dropped, not remembered.
    if (!state_)
        return;
    {
        // The address is stored before the wake-up, so the woken worker finds it, and the lock is
        // released first so that it need not wait.
        std::lock_guard guard(state_->lock);
        state_->addressId = addressId;
    }
    thread_.Wake();
}

bool NextActionWatch::Stop(std::chrono::milliseconds timeout) { return StopWorkerRun(thread_, state_, timeout); }

bool NextActionWatch::IsRunning() const { return thread_.IsRunning(); }

}  // namespace addresscore
